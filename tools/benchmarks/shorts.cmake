# A feed of many shorts against a feed of one, through the assembled app on the embedded backend
# with the real media backend (the journeys' harness drives it): players, threads, memory and the
# main thread's longest stall while the feed opens and is swiped.
set(shorts_harness_dir ${PROJECT_SOURCE_DIR}/tests/journeys)
add_executable(bench_shorts_feed bench_shorts_feed.cpp
    ${shorts_harness_dir}/JourneyApp.cpp ${shorts_harness_dir}/QmlMessageGuard.cpp ${shorts_harness_dir}/PublishedShorts.cpp
    ${shorts_harness_dir}/LoaderRequestGuard.cpp)
quillmere_target_defaults(bench_shorts_feed)
target_include_directories(bench_shorts_feed PRIVATE ${shorts_harness_dir})
target_link_libraries(bench_shorts_feed PRIVATE Qt6::Test quillmere_app_start quillmere_app
    quillmere_platform_testing quillmere_screen_testing)
quillmere_link_qml_modules(bench_shorts_feed)
