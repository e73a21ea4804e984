# Tests of the interest signals and the seen list (paths relative to tests/feed/).
# The tests include the feed's headers by their bare file names.
include_directories(${PROJECT_SOURCE_DIR}/src/feed/data/records ${PROJECT_SOURCE_DIR}/src/feed/signals)
quillmere_add_test(tst_feed_signals SOURCES tst_feed_signals.cpp FeedItemMaker.h
    LIBRARIES quillmere_feed quillmere_platform_testing)
