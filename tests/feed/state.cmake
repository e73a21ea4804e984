# Tests of the feed state (paths relative to tests/feed/).
set(FEED_STATE_TEST_INCLUDES
    ${CMAKE_SOURCE_DIR}/src/feed/data/records
    ${CMAKE_SOURCE_DIR}/src/feed/data/repository
    ${CMAKE_SOURCE_DIR}/src/feed/data/upload)
quillmere_add_test(feed_loading_test
    SOURCES FeedLoadingTest.cpp FeedFixtures.cpp
    LIBRARIES quillmere_feed quillmere_platform_testing)
target_include_directories(feed_loading_test PRIVATE ${FEED_STATE_TEST_INCLUDES})
list(APPEND FEED_STATE_TEST_INCLUDES ${CMAKE_SOURCE_DIR}/src/feed/signals)
quillmere_add_test(feed_item_actions_test
    SOURCES FeedActionsTest.cpp FeedFixtures.cpp
    LIBRARIES quillmere_feed quillmere_platform_testing)
target_include_directories(feed_item_actions_test PRIVATE ${FEED_STATE_TEST_INCLUDES})
quillmere_add_test(feed_upload_flow_test
    SOURCES FeedUploadFlowTest.cpp FeedFixtures.cpp
    LIBRARIES quillmere_feed quillmere_platform_testing)
target_include_directories(feed_upload_flow_test PRIVATE ${FEED_STATE_TEST_INCLUDES})
