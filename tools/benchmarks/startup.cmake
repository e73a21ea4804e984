# Start-up to the first frame: the app beside a minimal Qt Quick application.
add_executable(startup_reference startup/startup_reference.cpp)
quillmere_target_defaults(startup_reference)
target_link_libraries(startup_reference PRIVATE Qt6::Gui Qt6::Quick Qt6::Qml)

add_executable(bench_startup startup/bench_startup.cpp)
quillmere_target_defaults(bench_startup)
target_link_libraries(bench_startup PRIVATE Qt6::Core)
target_compile_definitions(bench_startup PRIVATE
    QUILLMERE_APP_PATH="$<TARGET_FILE:quillmere>"
    QUILLMERE_REFERENCE_PATH="$<TARGET_FILE:startup_reference>")
add_dependencies(bench_startup quillmere startup_reference)
