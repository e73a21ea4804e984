# Tests of the activity summary and its baseline (paths relative to tests/feed/).
# The tests include the feed's headers by their bare file names.
include_directories(${PROJECT_SOURCE_DIR}/src/feed/data/records ${PROJECT_SOURCE_DIR}/src/feed/activity)
quillmere_add_test(tst_feed_activity SOURCES tst_feed_activity.cpp LIBRARIES quillmere_feed quillmere_platform_testing)
