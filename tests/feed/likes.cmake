# Tests of the like outbox and of sending likes with retries (paths relative to tests/feed/).
# The tests include the feed's headers by their bare file names.
include_directories(${PROJECT_SOURCE_DIR}/src/feed/data/records ${PROJECT_SOURCE_DIR}/src/feed/likes ${PROJECT_SOURCE_DIR}/src/feed/data/repository)
quillmere_add_test(tst_like_outbox SOURCES tst_like_outbox.cpp LIBRARIES quillmere_feed quillmere_platform_testing)
quillmere_add_test(tst_feed_likes SOURCES tst_feed_likes.cpp FeedItemMaker.h
    LIBRARIES quillmere_feed quillmere_platform_testing)
