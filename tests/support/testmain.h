#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <QtTest>

#include <functional>

// The test programs of one area are linked into one executable (one link
// instead of one per program); its first argument names the program to run,
// and CTest runs each program in a process of its own:
//     tests_editor tst_cardsave [Qt Test arguments]
// A test file ends with KIVCARDS_TEST_MAIN(TestClass) (a QApplication),
// KIVCARDS_TEST_GUILESS_MAIN(TestClass) (a QCoreApplication) or, with a
// main() of its own, KIVCARDS_TEST_OWN_MAIN(function).
namespace TestMain {

using Entry = std::function<int(int argc, char **argv)>;

// Registers the program of a test file (its base name: "tst_cardsave").
bool add(const char *sourceFile, Entry entry);
// Runs the program argv[1] names with the arguments after it.
int run(int argc, char **argv);
// The arguments that start this same test program again in another process
// of QCoreApplication::applicationFilePath().
QStringList selfArguments();

template <typename TestObject, typename Application>
int runTest(int argc, char **argv, const char *sourceFile)
{
    QTest::Internal::callInitMain<TestObject>();
    Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestObject test;
    QTest::setMainSourcePath(sourceFile);
    return QTest::qExec(&test, argc, argv);
}

}  // namespace TestMain

#define KIVCARDS_TEST_WITH(TestObject, Application)                                                       \
    namespace {                                                                                          \
    const bool kivcardsTestRegistered = TestMain::add(__FILE__, [](int argc, char **argv) {              \
        return TestMain::runTest<TestObject, Application>(argc, argv, __FILE__);                         \
    });                                                                                                  \
    }

#define KIVCARDS_TEST_MAIN(TestObject) KIVCARDS_TEST_WITH(TestObject, QApplication)
#define KIVCARDS_TEST_GUILESS_MAIN(TestObject) KIVCARDS_TEST_WITH(TestObject, QCoreApplication)
#define KIVCARDS_TEST_OWN_MAIN(function)                                                                  \
    namespace {                                                                                          \
    const bool kivcardsTestRegistered = TestMain::add(__FILE__, function);                               \
    }
