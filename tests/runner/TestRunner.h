#pragma once

#include <QTest>

// Registers a Qt Test class with the test executable of its folder, in place of QTEST_MAIN: the
// executable holds every class of the folder and runs the one named on its command line, so a folder
// of tests links once. One class per source file, like QTEST_MAIN.
//   QUILLMERE_TEST_MAIN(Class)          with a QGuiApplication, as QTEST_MAIN
//   QUILLMERE_TEST_GUILESS_MAIN(Class)  with a QCoreApplication, as QTEST_GUILESS_MAIN
namespace TestRunner {

using Run = int (*)(int argc, char **argv);

// testName is the class's CTest name (empty where the build names none); always true.
bool registerClass(const char *testName, const char *className, Run run);

} // namespace TestRunner

// The build names each class after its CTest entry; a class built on its own has no other to pick from.
#ifndef QUILLMERE_TEST_NAME
#define QUILLMERE_TEST_NAME ""
#endif

// Does what QTEST_MAIN's main() does, for the one class.
#define QUILLMERE_TEST_REGISTER(TestObject, ...)                                                 \
    namespace {                                                                                 \
    int quillmereRunTestClass(int argc, char **argv)                                            \
    {                                                                                           \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                      \
        __VA_ARGS__                                                                             \
        TestObject tc;                                                                          \
        QTEST_SET_MAIN_SOURCE_PATH                                                              \
        return QTest::qExec(&tc, argc, argv);                                                   \
    }                                                                                           \
    [[maybe_unused]] const bool quillmereTestRegistered =                                       \
        TestRunner::registerClass(QUILLMERE_TEST_NAME, #TestObject, quillmereRunTestClass);     \
    }

#define QUILLMERE_TEST_MAIN(TestObject) QUILLMERE_TEST_REGISTER(TestObject, QTEST_MAIN_SETUP())
#define QUILLMERE_TEST_GUILESS_MAIN(TestObject) \
    QUILLMERE_TEST_REGISTER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
