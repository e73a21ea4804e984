# Benchmark of a short video's upload to the embedded backend's video host, against a file copy.
add_executable(bench_video_upload bench_video_upload.cpp)
quillmere_target_defaults(bench_video_upload)
target_link_libraries(bench_video_upload PRIVATE benchmark::benchmark quillmere_media quillmere_platform_testing)
