# Tests of the feed's screens: their state, rows, search, link previews and menu (paths relative to
# tests/feed/).
set(FEED_SCREENS_TEST_LIBRARIES quillmere_feed_screens quillmere_platform_testing)
quillmere_add_test(tst_feed_content SOURCES screens/tst_feed_content.cpp LIBRARIES ${FEED_SCREENS_TEST_LIBRARIES})
quillmere_add_test(tst_link_finder SOURCES screens/tst_link_finder.cpp LIBRARIES ${FEED_SCREENS_TEST_LIBRARIES})
quillmere_add_test(tst_item_menu SOURCES screens/tst_item_menu.cpp LIBRARIES ${FEED_SCREENS_TEST_LIBRARIES})
foreach(name FeedScreenState FeedSearchModel FeedItemListModel LinkPreview LocalFeedSearch LinkedItemScreen)
    string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" snake ${name})
    string(TOLOWER ${snake} snake)
    quillmere_add_test(${snake}_test
        SOURCES screens/${name}Test.cpp screens/ScreenFixtures.cpp screens/ScreenFixtures.h
        LIBRARIES ${FEED_SCREENS_TEST_LIBRARIES})
endforeach()
# The feed screen answers the composer's request.
target_link_libraries(feed_screen_state_test PUBLIC quillmere_composer_request)
