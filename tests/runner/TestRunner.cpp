#include "TestRunner.h"

#include "core/PendingWork.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct TestClass {
    const char *className;
    TestRunner::Run run;
};

// Both filled while the program's globals are set up, before main() runs, in no particular order.
std::vector<TestClass> &testClasses()
{
    static std::vector<TestClass> classes;
    return classes;
}

std::vector<TestRunner::TestName> &testNames()
{
    static std::vector<TestRunner::TestName> names;
    return names;
}

const TestClass *findClass(const char *className)
{
    for (const TestClass &test : testClasses()) {
        if (std::strcmp(test.className, className) == 0)
            return &test;
    }
    return nullptr;
}

// The class's CTest name, or empty where the build names none.
const char *testNameOf(const char *className)
{
    for (const TestRunner::TestName &name : testNames()) {
        if (std::strcmp(name.className, className) == 0)
            return name.testName;
    }
    return "";
}

// The class named by its CTest name or by its own name.
const TestClass *find(const char *name)
{
    for (const TestRunner::TestName &testName : testNames()) {
        if (std::strcmp(testName.testName, name) == 0)
            return findClass(testName.className);
    }
    return findClass(name);
}

int usage(const char *program)
{
    std::fprintf(stderr, "Usage: %s <test> [Qt Test options and functions]\nTests (CTest name, class):\n", program);
    for (const TestClass &test : testClasses())
        std::fprintf(stderr, "  %s  %s\n", testNameOf(test.className), test.className);
    return 2;
}

} // namespace

namespace TestRunner {

bool registerClass(const char *className, Run run)
{
    testClasses().push_back({className, run});
    return true;
}

bool registerTestNames(const TestName *names, std::size_t count)
{
    testNames().insert(testNames().end(), names, names + count);
    return true;
}

void finishWork()
{
    finishPendingWork();
}

void finishClass()
{
    finishPendingWork();
    waitUntilPooledThreadsLeft();
}

} // namespace TestRunner

// Runs the class named first on the command line (by its CTest name or its class name) with the rest
// of the arguments, which Qt Test reads as usual. An executable of one class needs no name.
int main(int argc, char *argv[])
{
    if (testClasses().size() == 1 && (argc < 2 || !find(argv[1])))
        return testClasses().front().run(argc, argv);
    if (argc < 2)
        return usage(argv[0]);
    const TestClass *test = find(argv[1]);
    if (!test)
        return usage(argv[0]);
    // As when each class was a program of its own: what is kept under the application's name (caches,
    // settings) stays apart between classes that CTest runs at the same time.
    if (const char *testName = testNameOf(test->className); *testName)
        QCoreApplication::setApplicationName(QString::fromUtf8(testName));
    // The class sees the program's name followed by its own arguments.
    std::vector<char *> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return test->run(argc - 1, arguments.data());
}
