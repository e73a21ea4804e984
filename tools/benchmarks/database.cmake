# Benchmarks of the document database.
add_executable(bench_database bench_database.cpp)
quillmere_target_defaults(bench_database)
target_link_libraries(bench_database PRIVATE benchmark::benchmark quillmere_platform)
