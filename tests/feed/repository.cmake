# Tests of the feed repository and its local server functions (paths relative to tests/feed/).
quillmere_add_test(feed_repository_reading_test
    SOURCES FeedRepositoryReadingTest.cpp FeedFixtures.cpp
    LIBRARIES quillmere_feed quillmere_platform_testing)
quillmere_add_test(feed_repository_writing_test
    SOURCES FeedRepositoryWritingTest.cpp FeedFixtures.cpp
    LIBRARIES quillmere_feed quillmere_platform_testing)
quillmere_add_test(feed_local_functions_test
    SOURCES LocalFeedFunctionsTest.cpp FeedFixtures.cpp
    LIBRARIES quillmere_feed quillmere_platform_testing)
