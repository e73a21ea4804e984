# Tests of the feed's records (paths relative to tests/feed/).
quillmere_add_test(feed_post_video_records_test
    SOURCES PostAndVideoRecordsTest.cpp
    LIBRARIES quillmere_feed quillmere_platform_testing)
quillmere_add_test(feed_comment_records_test
    SOURCES CommentRecordsTest.cpp
    LIBRARIES quillmere_feed quillmere_platform_testing)
