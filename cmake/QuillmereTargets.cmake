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

# quillmere_add_module(<target> URI <uri> SOURCES ... QML_FILES ... RESOURCES ... LIBRARIES ...):
# one subsystem as a static library with its QML module. LIBRARIES lists the subsystems it builds on.
function(quillmere_add_module target)
    cmake_parse_arguments(ARG "" "URI" "SOURCES;QML_FILES;RESOURCES;LIBRARIES" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    string(REPLACE "." "/" uri_path "${ARG_URI}")
    qt_add_qml_module(${target}
        URI ${ARG_URI}
        VERSION 1.0
        RESOURCE_PREFIX /qt/qml
        OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
        QML_FILES ${ARG_QML_FILES}
        RESOURCES ${ARG_RESOURCES})
    quillmere_target_defaults(${target})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC Qt6::Quick ${ARG_LIBRARIES})
    string(REPLACE "." "_" plugin_class "${ARG_URI}Plugin")
    set_property(GLOBAL APPEND PROPERTY QUILLMERE_QML_MODULES "${target}:${plugin_class}")
endfunction()

# quillmere_link_qml_modules(<target> [MODULES <module targets>]): links the QML modules (every
# module defined so far when none are named) with their static plugins, and imports the plugins.
function(quillmere_link_qml_modules target)
    cmake_parse_arguments(ARG "" "" "MODULES" ${ARGN})
    get_property(modules GLOBAL PROPERTY QUILLMERE_QML_MODULES)
    set(content "#include <QtQml/qqmlextensionplugin.h>\n")
    foreach(entry IN LISTS modules)
        string(REPLACE ":" ";" parts "${entry}")
        list(GET parts 0 module)
        list(GET parts 1 plugin_class)
        if(NOT ARG_MODULES OR module IN_LIST ARG_MODULES)
            target_link_libraries(${target} PRIVATE ${module} ${module}plugin)
            string(APPEND content "Q_IMPORT_QML_PLUGIN(${plugin_class})\n")
        endif()
    endforeach()
    set(imports "${CMAKE_CURRENT_BINARY_DIR}/${target}_qml_imports.cpp")
    file(GENERATE OUTPUT "${imports}" CONTENT "${content}")
    target_sources(${target} PRIVATE "${imports}")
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
