# Tests of the feed's scores, author spreading and ranked lists (paths relative to tests/feed/).
# The tests include the feed's headers by their bare file names.
include_directories(${PROJECT_SOURCE_DIR}/src/feed/data/records ${PROJECT_SOURCE_DIR}/src/feed/ranking ${PROJECT_SOURCE_DIR}/src/feed/signals)
quillmere_add_test(tst_feed_scores SOURCES tst_feed_scores.cpp LIBRARIES quillmere_feed quillmere_platform_testing)
quillmere_add_test(tst_feed_ranking SOURCES tst_feed_ranking.cpp FeedItemMaker.h
    LIBRARIES quillmere_feed quillmere_platform_testing)
