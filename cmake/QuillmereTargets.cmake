# Shared compile settings for every target of the project.

if(QUILLMERE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# quillmere_target_defaults(<target>): the warnings every library, executable and test shares.
function(quillmere_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    target_compile_definitions(${target} PRIVATE QT_NO_URL_CAST_FROM_STRING)
endfunction()

# quillmere_add_test(<name> SOURCES ... LIBRARIES ...): one Qt Test executable registered with CTest,
# run offscreen with the software renderer.
function(quillmere_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    quillmere_target_defaults(${name})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBRARIES})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software"
        TIMEOUT 300)
endfunction()
