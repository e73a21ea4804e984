#pragma once

#include <QTest>

#include <cstddef>

// Registers a Qt Test class with the test executable of its folder, in place of QTEST_MAIN: the
// executable holds every class of the folder and runs the one named on its command line, so a folder
// of tests links once. One class per source file, like QTEST_MAIN.
//   QUILLMERE_TEST_MAIN(Class)          with a QGuiApplication, as QTEST_MAIN
//   QUILLMERE_TEST_GUILESS_MAIN(Class)  with a QCoreApplication, as QTEST_GUILESS_MAIN
// The unity build compiles several sources of a folder as one: the names these macros define are
// numbered, so that two registrations of one batch stay apart.
namespace TestRunner {

using Run = int (*)(int argc, char **argv);

// Always true.
bool registerClass(const char *className, Run run);

// A class's CTest name (quillmere_add_test's first argument), which the build writes into a source of
// the folder's executable.
struct TestName
{
    const char *testName;
    const char *className;
};

// Always true.
bool registerTestNames(const TestName *names, std::size_t count);

// The work a class's tests left in flight (a coroutine awaiting the thread pool, a deletion queued)
// ends while what it reads is there: finishWork() runs after the last test function, while the test
// object still holds its fixtures, and again in finishClass() once the object is gone, whose
// destruction may have queued more. finishClass() also waits until the pool's threads have left the
// process, which the leak checker at the process's end needs.
void finishWork();
void finishClass();

} // namespace TestRunner

#define QUILLMERE_TEST_JOIN_(a, b) a##b
#define QUILLMERE_TEST_JOIN(a, b) QUILLMERE_TEST_JOIN_(a, b)

// Does what QTEST_MAIN's main() does, for the one class, and lets the work the class left in
// flight end before the application object goes (TestRunner::finishClass).
#define QUILLMERE_TEST_REGISTER(TestObject, id, ...)                                             \
    namespace {                                                                                 \
    int QUILLMERE_TEST_JOIN(quillmereRunTestClass, id)(int argc, char **argv)                   \
    {                                                                                           \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                      \
        __VA_ARGS__                                                                             \
        int status = 0;                                                                         \
        {                                                                                       \
            TestObject tc;                                                                      \
            QTEST_SET_MAIN_SOURCE_PATH                                                          \
            status = QTest::qExec(&tc, argc, argv);                                             \
            TestRunner::finishWork();                                                           \
        }                                                                                       \
        TestRunner::finishClass();                                                              \
        return status;                                                                          \
    }                                                                                           \
    [[maybe_unused]] const bool QUILLMERE_TEST_JOIN(quillmereTestRegistered, id) =              \
        TestRunner::registerClass(#TestObject, QUILLMERE_TEST_JOIN(quillmereRunTestClass, id)); \
    }

#define QUILLMERE_TEST_MAIN(TestObject) QUILLMERE_TEST_REGISTER(TestObject, __COUNTER__, QTEST_MAIN_SETUP())
#define QUILLMERE_TEST_GUILESS_MAIN(TestObject) \
    QUILLMERE_TEST_REGISTER(TestObject, __COUNTER__, QTEST_QAPP_SETUP(QCoreApplication))
