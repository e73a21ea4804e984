# Benchmarks of the fall and ride detector.
add_executable(bench_detector bench_detector.cpp)
quillmere_target_defaults(bench_detector)
target_link_libraries(bench_detector PRIVATE benchmark::benchmark quillmere_safety)
