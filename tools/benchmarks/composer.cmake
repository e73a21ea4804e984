# Benchmarks of the composer: the editor's rendering against the ffmpeg command line with the same
# filters, preset and threads, and the picture downscale (alone, and as the composer takes a picked
# picture through the photo picker) against vipsthumbnail. Both command-line tools are needed only
# here; a missing one is reported and its comparison skipped.
add_executable(bench_composer bench_composer.cpp)
quillmere_target_defaults(bench_composer)
target_link_libraries(bench_composer PRIVATE benchmark::benchmark quillmere_composer quillmere_pickers quillmere_platform_testing)
