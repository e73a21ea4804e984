# Tests of short-video and post uploads (paths relative to tests/feed/).
quillmere_add_test(feed_upload_test
    SOURCES FeedUploadTest.cpp FeedFixtures.cpp StorageSeamPlatform.cpp
    LIBRARIES quillmere_feed quillmere_platform_testing)
