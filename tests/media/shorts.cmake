# Tests of watching short videos: the pager's and the gestures' decisions, the looping player, the
# page, the rail, the own-video detail and one real clip through Qt Multimedia (paths relative to
# tests/media/).
set(SHORTS_TEST_LIBRARIES quillmere_media quillmere_platform_testing)
set(SHORTS_FIXTURES ${PROJECT_SOURCE_DIR}/tests/feed/screens/ScreenFixtures.cpp)
quillmere_add_test(tst_shorts_decisions SOURCES shorts/tst_shorts_decisions.cpp LIBRARIES ${SHORTS_TEST_LIBRARIES})
foreach(name ShortsPagerState ShortsPagerView ShortVideoPlayer ShortPageState ShortRail OwnVideoDetail RealClipPlayback)
    string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" snake ${name})
    string(TOLOWER ${snake} snake)
    quillmere_add_test(${snake}_test
        SOURCES shorts/${name}Test.cpp ${SHORTS_FIXTURES}
        LIBRARIES ${SHORTS_TEST_LIBRARIES})
    target_include_directories(${snake}_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/feed/screens)
endforeach()
# The journeys' guard against QML warnings, for the pages let go while they are built.
target_sources(shorts_pager_view_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/journeys/QmlMessageGuard.cpp)
target_include_directories(shorts_pager_view_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/journeys)
target_link_libraries(shorts_pager_view_test PRIVATE quillmere_screen_testing)
quillmere_link_qml_modules(shorts_pager_view_test)
