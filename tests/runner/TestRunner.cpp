#include "TestRunner.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct TestClass {
    const char *testName;
    const char *className;
    TestRunner::Run run;
};

// Filled while the program's globals are set up, before main() runs.
std::vector<TestClass> &testClasses()
{
    static std::vector<TestClass> classes;
    return classes;
}

const TestClass *find(const char *name)
{
    for (const TestClass &test : testClasses()) {
        if (std::strcmp(test.testName, name) == 0 || std::strcmp(test.className, name) == 0)
            return &test;
    }
    return nullptr;
}

int usage(const char *program)
{
    std::fprintf(stderr, "Usage: %s <test> [Qt Test options and functions]\nTests (CTest name, class):\n", program);
    for (const TestClass &test : testClasses())
        std::fprintf(stderr, "  %s  %s\n", test.testName, test.className);
    return 2;
}

} // namespace

namespace TestRunner {

bool registerClass(const char *testName, const char *className, Run run)
{
    testClasses().push_back({testName, className, run});
    return true;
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
    if (*test->testName)
        QCoreApplication::setApplicationName(QString::fromUtf8(test->testName));
    // The class sees the program's name followed by its own arguments.
    std::vector<char *> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return test->run(argc - 1, arguments.data());
}
