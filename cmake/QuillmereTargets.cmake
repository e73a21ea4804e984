# Shared compile settings for every target of the project.

if(QUILLMERE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # clang 14 cannot place the function-type check's prologue data beside a coroutine's split
        # resume and destroy parts ("Cannot represent a difference across sections"). g++ has no such
        # check; every other check of the group stays.
        add_compile_options(-fno-sanitize=function)
    endif()
    add_link_options(-fsanitize=address,undefined)
endif()

if(QUILLMERE_DEBUG_INFO STREQUAL "lines")
    # After the build type's -g, so it decides.
    add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
elseif(NOT QUILLMERE_DEBUG_INFO STREQUAL "full")
    message(FATAL_ERROR "QUILLMERE_DEBUG_INFO is full or lines, not ${QUILLMERE_DEBUG_INFO}")
endif()

# The linker: lld links the instrumented libraries and test programs in a fraction of the time (and
# memory) GNU ld takes (docs/ci.md). Empty: the compiler's default.
find_program(QUILLMERE_LLD_PROGRAM ld.lld)
mark_as_advanced(QUILLMERE_LLD_PROGRAM)
if(QUILLMERE_LLD_PROGRAM)
    set(linker_default lld)
else()
    set(linker_default "")
endif()
set(QUILLMERE_LINKER "${linker_default}" CACHE STRING "Linker to link with (-fuse-ld=): lld, gold, bfd, or empty for the default")
if(QUILLMERE_LINKER)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=${QUILLMERE_LINKER}" QUILLMERE_LINKER_WORKS_${QUILLMERE_LINKER})
    if(NOT QUILLMERE_LINKER_WORKS_${QUILLMERE_LINKER})
        message(FATAL_ERROR "The compiler cannot link with -fuse-ld=${QUILLMERE_LINKER}: install it or set QUILLMERE_LINKER empty")
    endif()
    add_link_options(-fuse-ld=${QUILLMERE_LINKER})
endif()

# moc follows every #include it can find to learn the macros a class uses, and CMake hands it the
# compiler's own include folders as well: each run then read the whole C++ standard library, about
# half of its time, for nothing it needs (the Qt and project macros are in the folders that remain).
# Every target's moc runs through this wrapper, which leaves those folders out (docs/ci.md).
get_target_property(quillmere_real_moc Qt6::moc LOCATION)
set(QUILLMERE_MOC ${CMAKE_BINARY_DIR}/moc-without-compiler-headers)
list(JOIN CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES "|-I" quillmere_compiler_include_options)
file(CONFIGURE OUTPUT ${QUILLMERE_MOC} CONTENT [=[#!/bin/sh
# Written by cmake/QuillmereTargets.cmake: runs moc without the compiler's own include folders.
for argument in "$@"; do
    shift
    case "$argument" in
        -I@quillmere_compiler_include_options@) ;;
        *) set -- "$@" "$argument" ;;
    esac
done
exec "@quillmere_real_moc@" "$@"
]=] @ONLY)
file(CHMOD ${QUILLMERE_MOC} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# quillmere_target_defaults(<target>): the warnings every library, executable and test shares.
function(quillmere_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${QUILLMERE_MOC})
    if(QUILLMERE_PCH)
        # A precompiled header the compiler cannot use is parsed again in every unit: say so.
        target_compile_options(${target} PRIVATE -Winvalid-pch)
    endif()
    target_compile_definitions(${target} PRIVATE QT_NO_URL_CAST_FROM_STRING)
endfunction()

# The Qt headers that nearly every unit includes, precompiled once per kind of target.
set(QUILLMERE_PCH_CORE_HEADERS
    <QByteArray> <QDateTime> <QHash> <QList> <QObject> <QPointer> <QSet> <QString> <QStringList> <QUrl>
    <QVariant> <QVariantMap>)
set(QUILLMERE_PCH_HEADERS_CORE ${QUILLMERE_PCH_CORE_HEADERS})
set(QUILLMERE_PCH_HEADERS_QML ${QUILLMERE_PCH_CORE_HEADERS} <QQmlEngine>)

# quillmere_precompile_headers(<target> CORE|QML): gives the target the precompiled Qt headers of its
# kind: CORE for targets without QML, QML for the subsystem libraries and programs with screens. The
# compiler takes a precompiled header only where every macro defined while it was made is defined
# alike, so each kind is made once by a target of its own that compiles nothing else and defines no
# more than its users (a library's <name>_EXPORTS would stop the others); the others reuse it.
# Tests go without: loading the larger header with QTest cost them as much as it saved (docs/ci.md).
function(quillmere_precompile_headers target kind)
    if(NOT QUILLMERE_PCH)
        return()
    endif()
    get_property(anchor GLOBAL PROPERTY QUILLMERE_PCH_${kind})
    if(NOT anchor)
        string(TOLOWER "quillmere_pch_${kind}" anchor)
        set(anchor_source ${CMAKE_BINARY_DIR}/quillmere_pch.cpp)
        if(NOT EXISTS ${anchor_source})
            file(WRITE ${anchor_source} "// Compiled with a precompiled header that other targets reuse.\n")
        endif()
        add_library(${anchor} OBJECT ${anchor_source})
        quillmere_target_defaults(${anchor})
        if(kind STREQUAL "QML")
            target_link_libraries(${anchor} PRIVATE Qt6::Qml)
        else()
            target_link_libraries(${anchor} PRIVATE Qt6::Core)
        endif()
        set_target_properties(${anchor} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        target_precompile_headers(${anchor} PRIVATE ${QUILLMERE_PCH_HEADERS_${kind}})
        set_property(GLOBAL PROPERTY QUILLMERE_PCH_${kind} ${anchor})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${anchor})
endfunction()

# quillmere_unity_build(<target> [BATCH_SIZE <n>]): with QUILLMERE_UNITY_BUILD, compiles the target's
# sources in batches of QUILLMERE_UNITY_BATCH_SIZE (or <n>), the generated ones (QML cache, moc) as
# well. Functions and constants of two sources of one batch share one scope: two helpers of the same
# name in anonymous namespaces collide. Keep such a source out of the batches next to where it is
# listed:
#   set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# or a whole library with NO_UNITY_BUILD (quillmere_add_module).
set(QUILLMERE_UNITY_BATCH_SIZE 8 CACHE STRING "Sources a unity batch compiles at most")
# Test sources go without a precompiled header, so a batch parses the Qt headers itself: larger
# batches parse them fewer times (docs/ci.md).
set(QUILLMERE_TEST_UNITY_BATCH_SIZE 16 CACHE STRING "Sources a unity batch of a test folder compiles at most")
function(quillmere_unity_build target)
    cmake_parse_arguments(ARG "" "BATCH_SIZE" "" ${ARGN})
    if(NOT ARG_BATCH_SIZE)
        set(ARG_BATCH_SIZE ${QUILLMERE_UNITY_BATCH_SIZE})
    endif()
    if(QUILLMERE_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH_SIZE})
        # g++ takes a source included into a batch for a header, and warns where a coroutine frame of
        # it holds a type of its anonymous namespace; compiled alone the same source is sound.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()

# quillmere_add_test(<name> SOURCES ... LIBRARIES ...): one Qt Test class registered with CTest as
# <name>, run offscreen with the software renderer.
#
# A class registered with QUILLMERE_TEST_MAIN or QUILLMERE_TEST_GUILESS_MAIN (tests/runner/TestRunner.h)
# is built into its folder's one test executable (<folder>_tests, e.g. feed_tests), which runs the
# class that CTest names on its command line: the folder links once, not once per class, and with
# QUILLMERE_UNITY_BUILD its sources compile in batches like a library's (docs/ci.md: names in a test
# folder). <name> is then an object library that compiles no source of the class: what
# target_include_directories(<name> ...), target_compile_definitions(<name> ...) and
# target_link_libraries(<name> ...) give it goes to the folder's executable, so it holds for every
# class of the folder; quillmere_link_qml_modules(<name> ...) and qt_add_resources(<name> ...) work as
# on any target. A source with QTEST_MAIN or QTEST_GUILESS_MAIN still gets an executable of its own,
# as before (docs/ci.md: converting).
function(quillmere_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    set(own_main FALSE)
    set(classes "")
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(source_path "${source}" ABSOLUTE)
        if(source_path MATCHES "\\.cpp$")
            file(STRINGS "${source_path}" mains REGEX "^[ \t]*(QTEST_(GUILESS_|APPLESS_)?MAIN|QUICK_TEST_MAIN)[ \t]*\\(")
            if(mains)
                set(own_main TRUE)
            endif()
            set(registration "^[ \t]*QUILLMERE_TEST_(GUILESS_)?MAIN[ \t]*\\([ \t]*([A-Za-z_][A-Za-z0-9_:]*)[ \t]*\\)")
            file(STRINGS "${source_path}" registrations REGEX "${registration}")
            foreach(line IN LISTS registrations)
                string(REGEX MATCH "${registration}" line "${line}")
                list(APPEND classes ${CMAKE_MATCH_2})
            endforeach()
        endif()
    endforeach()

    # QFINDTESTDATA resolves a relative source path (as ccache's base_dir writes it) from where the
    # compiler ran: the top of the build tree.
    if(own_main)
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE Qt6::Test quillmere_test_runner ${ARG_LIBRARIES})
        set(command ${name})
    else()
        list(LENGTH classes class_count)
        if(NOT class_count EQUAL 1)
            message(FATAL_ERROR "quillmere_add_test(${name}): its sources register ${class_count} test classes; "
                "it takes one, registered on a line of its own with QUILLMERE_TEST_MAIN(Class) or "
                "QUILLMERE_TEST_GUILESS_MAIN(Class)")
        endif()
        _quillmere_test_suite(suite)
        # A helper source shared by several classes of the folder (a fixture) is compiled once.
        get_property(compiled TARGET ${suite} PROPERTY QUILLMERE_SUITE_SOURCES)
        foreach(source IN LISTS ARG_SOURCES)
            get_filename_component(source_path "${source}" ABSOLUTE)
            if(NOT source_path IN_LIST compiled)
                target_sources(${suite} PRIVATE ${source_path})
                set_property(TARGET ${suite} APPEND PROPERTY QUILLMERE_SUITE_SOURCES ${source_path})
            endif()
        endforeach()
        # Compiles what qt_add_resources(<name> ...) adds, and carries the class's settings to the
        # folder's executable (_quillmere_finish_test_suite). A library takes at least one source.
        add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/tests/runner/TestRunner.h)
        set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
            QUILLMERE_TEST_SUITE ${suite})
        target_link_libraries(${name} PRIVATE Qt6::Test quillmere_test_runner ${ARG_LIBRARIES})
        target_link_libraries(${suite} PRIVATE ${name} ${ARG_LIBRARIES})
        set_property(TARGET ${suite} APPEND PROPERTY QUILLMERE_SUITE_TESTS ${name})
        set_property(TARGET ${suite} APPEND PROPERTY QUILLMERE_SUITE_CLASSES ${classes})
        set(command ${suite} ${name})
    endif()
    quillmere_target_defaults(${name})
    set_target_properties(${name} PROPERTIES QT_TESTCASE_BUILDDIR "${CMAKE_BINARY_DIR}")
    add_test(NAME ${name} COMMAND ${command})
    # The time-out catches a test that hangs, not one that a busy machine slows: the longest tests
    # take 2 to 3 minutes on an idle machine and more than 4 beside two more runs of the suite. Qt
    # 6.4's watchdog (5 min unless told) counts from the first function, so it gets the same limit.
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;QTEST_FUNCTION_TIMEOUT=900000"
        TIMEOUT 900)
endfunction()

# The test executable of the current test folder (tests/feed: feed_tests), made on first use and
# finished when the folder's CMakeLists.txt has been read.
function(_quillmere_test_suite out)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(REPLACE "/" "_" suite "${folder}_tests")
    if(NOT TARGET ${suite})
        add_executable(${suite} ${CMAKE_CURRENT_BINARY_DIR}/${suite}_names.cpp)
        # moc's step reruns when the folder's CMake files change (a class added), not when a target's
        # sources do: a build folder made while each class compiled its own sources holds a finished
        # moc step of this executable that never saw them. A folder of its own starts it afresh.
        set_target_properties(${suite} PROPERTIES AUTOGEN_BUILD_DIR ${CMAKE_CURRENT_BINARY_DIR}/${suite}_classes_autogen)
        quillmere_target_defaults(${suite})
        quillmere_unity_build(${suite} BATCH_SIZE ${QUILLMERE_TEST_UNITY_BATCH_SIZE})
        target_link_libraries(${suite} PRIVATE Qt6::Test quillmere_test_runner)
        set_target_properties(${suite} PROPERTIES QT_TESTCASE_BUILDDIR "${CMAKE_BINARY_DIR}")
        # The classes are linked in whether or not main() names them: they register themselves.
        target_link_options(${suite} PRIVATE "LINKER:--no-as-needed")
        cmake_language(EVAL CODE "cmake_language(DEFER CALL _quillmere_finish_test_suite [[${suite}]])")
    endif()
    set(${out} ${suite} PARENT_SCOPE)
endfunction()

# Gives the folder's executable what its classes were given (include folders, definitions, options,
# libraries), and writes the CTest name of each class into a source of it, so that the executable
# runs a class by the name CTest gives it.
function(_quillmere_finish_test_suite suite)
    get_property(tests TARGET ${suite} PROPERTY QUILLMERE_SUITE_TESTS)
    get_property(classes TARGET ${suite} PROPERTY QUILLMERE_SUITE_CLASSES)
    set(names "")
    foreach(test class IN ZIP_LISTS tests classes)
        foreach(property IN ITEMS INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_LIBRARIES)
            get_property(values TARGET ${test} PROPERTY ${property})
            set_property(TARGET ${suite} APPEND PROPERTY ${property} ${values})
        endforeach()
        string(APPEND names "    {\"${test}\", \"${class}\"},\n")
    endforeach()
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${suite}_names.cpp CONTENT [=[
// Written by quillmere_add_test (cmake/QuillmereTargets.cmake): the CTest name of each test class.
#include "TestRunner.h"

#include <iterator>

namespace {
const TestRunner::TestName quillmereTestNames[] = {
@names@};
[[maybe_unused]] const bool quillmereTestNamesRegistered =
    TestRunner::registerTestNames(quillmereTestNames, std::size(quillmereTestNames));
} // namespace
]=] @ONLY)
endfunction()

# quillmere_add_module(<target> URI <uri> SOURCES ... QML_FILES ... RESOURCES ... LIBRARIES ...):
# one subsystem as a shared library with its QML module. LIBRARIES lists the subsystems it builds on.
# Shared, so that each of the many test executables carries only its own code: linked statically,
# every one of them held the whole instrumented application. Loading the library registers its QML
# types and resources, so the module needs no plugin of its own. NO_UNITY_BUILD keeps its sources out
# of unity batches (quillmere_unity_build).
function(quillmere_add_module target)
    cmake_parse_arguments(ARG "NO_UNITY_BUILD" "URI" "SOURCES;QML_FILES;RESOURCES;LIBRARIES" ${ARGN})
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
    if(NOT QUILLMERE_QML_TO_CPP)
        # Still compiled ahead of time (a QML error fails the build), but to bytecode, not to C++.
        set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
    endif()
    quillmere_target_defaults(${target})
    quillmere_precompile_headers(${target} QML)
    if(NOT ARG_NO_UNITY_BUILD)
        quillmere_unity_build(${target})
    endif()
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
    # A test class takes its modules into its folder's test executable, which loads them.
    get_target_property(suite ${target} QUILLMERE_TEST_SUITE)
    if(suite)
        set(target ${suite})
    endif()
    # Linked but perhaps never called from C++: the library must still be loaded to register its types.
    target_link_options(${target} PRIVATE "LINKER:--no-as-needed")
    target_link_libraries(${target} PRIVATE ${modules})
endfunction()

# quillmere_link_subsystems_into(<executable> <libraries>...): links the compiled objects of the
# project's libraries (those named and every one of ours they build on) into the executable itself,
# with what they link from outside (Qt, OpenSSL, ...), instead of loading them as shared libraries.
# The dynamic linker then loads and relocates only the outside libraries at each start; the tests
# keep the shared libraries, and every object is still compiled once. The libraries' static
# initialisers (QML types, resources) run as they did on loading, dependencies first.
function(quillmere_link_subsystems_into target)
    # The libraries' links are complete only once every folder has been read.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _quillmere_link_subsystems_into [[${target}]] ${ARGN})")
endfunction()

function(_quillmere_link_subsystems_into target)
    set(ours "")
    set(outside "")
    foreach(library IN LISTS ARGN)
        _quillmere_collect_subsystem(${library})
    endforeach()
    foreach(library IN LISTS ours)
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:${library}>)
        target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_DEFINITIONS>)
        # What a library builds beside it (a module it opens at run time) comes with it.
        add_dependencies(${target} ${library})
    endforeach()
    target_link_libraries(${target} PRIVATE ${outside})
endfunction()

# Adds `library` to the caller's `ours` after the project's libraries it links (depth first, so that
# their initialisers run first), and what it links from outside to the caller's `outside`.
function(_quillmere_collect_subsystem library)
    if(library IN_LIST ours)
        return()
    endif()
    get_target_property(links ${library} LINK_LIBRARIES)
    if(NOT links)
        set(links "")
    endif()
    # A static library's resources are object libraries that Qt passes on to whatever links it.
    get_target_property(passed_on ${library} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS passed_on)
        if(TARGET ${link})
            get_target_property(type ${link} TYPE)
            if(type STREQUAL "OBJECT_LIBRARY")
                list(APPEND links ${link})
            endif()
        endif()
    endforeach()
    foreach(link IN LISTS links)
        # CMake marks links made from another folder with "::@(<folder>)" before and "::@" after.
        if(link MATCHES "^::@")
            continue()
        endif()
        set(is_ours FALSE)
        if(TARGET ${link})
            get_target_property(imported ${link} IMPORTED)
            get_target_property(type ${link} TYPE)
            if(NOT imported AND type MATCHES "^(SHARED|STATIC|OBJECT)_LIBRARY$")
                set(is_ours TRUE)
            endif()
        endif()
        if(is_ours)
            _quillmere_collect_subsystem(${link})
        elseif(link MATCHES "^Qt6::.*Private$")
            # Private headers for the QML modules' generated sources, compiled already; the library
            # comes with its public target. (The headers are not installed here: CMake would refuse
            # their folder in the program's compile options.)
        elseif(NOT link IN_LIST outside)
            list(APPEND outside ${link})
        endif()
    endforeach()
    list(APPEND ours ${library})
    set(ours ${ours} PARENT_SCOPE)
    set(outside ${outside} PARENT_SCOPE)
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
