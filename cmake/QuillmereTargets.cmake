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
    # QFINDTESTDATA resolves a relative source path (as ccache's base_dir writes it) from where the
    # compiler ran: the top of the build tree.
    set_target_properties(${name} PROPERTIES QT_TESTCASE_BUILDDIR "${CMAKE_BINARY_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software"
        TIMEOUT 300)
endfunction()

# quillmere_add_module(<target> URI <uri> SOURCES ... QML_FILES ... RESOURCES ... LIBRARIES ...):
# one subsystem as a shared library with its QML module. LIBRARIES lists the subsystems it builds on.
# Shared, so that each of the many test executables carries only its own code: linked statically,
# every one of them held the whole instrumented application. Loading the library registers its QML
# types and resources, so the module needs no plugin of its own.
function(quillmere_add_module target)
    cmake_parse_arguments(ARG "" "URI" "SOURCES;QML_FILES;RESOURCES;LIBRARIES" ${ARGN})
    add_library(${target} SHARED ${ARG_SOURCES})
    string(REPLACE "." "/" uri_path "${ARG_URI}")
    qt_add_qml_module(${target}
        URI ${ARG_URI}
        VERSION 1.0
        RESOURCE_PREFIX /qt/qml
        OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
        NO_PLUGIN
        QML_FILES ${ARG_QML_FILES}
        RESOURCES ${ARG_RESOURCES})
    quillmere_target_defaults(${target})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC Qt6::Quick ${ARG_LIBRARIES})
    set_property(GLOBAL APPEND PROPERTY QUILLMERE_QML_MODULES ${target})
endfunction()

# quillmere_link_qml_modules(<target> [MODULES <module targets>]): links the QML modules (every
# module defined so far when none are named), so that the engine finds them when QML imports them.
function(quillmere_link_qml_modules target)
    cmake_parse_arguments(ARG "" "" "MODULES" ${ARGN})
    get_property(modules GLOBAL PROPERTY QUILLMERE_QML_MODULES)
    if(ARG_MODULES)
        set(modules ${ARG_MODULES})
    endif()
    # Linked but perhaps never called from C++: the library must still be loaded to register its types.
    target_link_options(${target} PRIVATE "LINKER:--no-as-needed")
    target_link_libraries(${target} PRIVATE ${modules})
endfunction()

# Compiles a module's Qt Linguist string tables into its resources under ":/i18n/", where the text
# picker looks for every "<table>_<de|en>.qm".
function(quillmere_add_string_tables target)
    cmake_parse_arguments(ARG "" "" "TS_FILES" ${ARGN})
    if(NOT ARG_TS_FILES)
        return()
    endif()
    qt_add_lrelease(${target}
        TS_FILES ${ARG_TS_FILES}
        QM_FILES_OUTPUT_VARIABLE qm_files
        NO_GLOBAL_TARGET)
    qt_add_resources(${target} ${target}_string_tables
        PREFIX /i18n
        BASE ${CMAKE_CURRENT_BINARY_DIR}
        FILES ${qm_files})
endfunction()
