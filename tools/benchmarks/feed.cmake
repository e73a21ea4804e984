# Benchmarks of the feed's on-device ranking.
add_executable(bench_feed_ranking bench_feed_ranking.cpp)
quillmere_target_defaults(bench_feed_ranking)
target_include_directories(bench_feed_ranking PRIVATE
    ${PROJECT_SOURCE_DIR}/src/feed/data/records
    ${PROJECT_SOURCE_DIR}/src/feed/ranking
    ${PROJECT_SOURCE_DIR}/src/feed/signals)
target_link_libraries(bench_feed_ranking PRIVATE benchmark::benchmark quillmere_feed quillmere_platform_testing)
