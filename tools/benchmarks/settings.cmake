# Benchmarks of the device's settings store.
add_executable(bench_settings_store bench_settings_store.cpp)
quillmere_target_defaults(bench_settings_store)
target_link_libraries(bench_settings_store PRIVATE benchmark::benchmark quillmere_platform)
