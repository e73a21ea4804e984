# Benchmarks of the offline relay's packet: building one on the phone and opening one on the backend.
add_executable(bench_relay_packet bench_relay_packet.cpp)
quillmere_target_defaults(bench_relay_packet)
target_link_libraries(bench_relay_packet PRIVATE benchmark::benchmark quillmere_sosrelay)
