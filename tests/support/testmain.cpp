/*
 * Keeps a table of test programs, keyed by source file base name and filled by each test file's
 * registration, and runs the one the first argument names. The chosen program gets argv[0] plus
 * the remaining arguments. Its name is kept so selfArguments() can start it again. A missing or
 * unknown name lists the known programs and returns 2.
 */
#include "support/testmain.h"

#include <QFileInfo>
#include <QMap>

#include <cstdio>
#include <vector>

namespace TestMain {

namespace {

// A function-local static is built on first use, so registrations from other files' static
// initializers find the map ready whatever order the files initialize in.
QMap<QString, Entry> &programs()
{
    static QMap<QString, Entry> registered;
    return registered;
}

QString &running()
{
    static QString name;
    return name;
}

}  // namespace

bool add(const char *sourceFile, Entry entry)
{
    // "tests/tools/tst_bulkindex.cpp" registers as "tst_bulkindex"; a second file with the same
    // base name replaces the first.
    programs().insert(QFileInfo(QString::fromLocal8Bit(sourceFile)).completeBaseName(), std::move(entry));
    return true;
}

int run(int argc, char **argv)
{
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto program = programs().constFind(name);
    if (program == programs().cend()) {
        std::fprintf(stderr, "usage: %s PROGRAM [Qt Test arguments]; PROGRAM is one of:\n", argc > 0 ? argv[0] : "tests");
        for (const QString &known : programs().keys())
            std::fprintf(stderr, "  %s\n", qPrintable(known));
        return 2;
    }
    running() = name;
    // The program sees its own arguments only, as if it had been started alone.
    std::vector<char *> arguments{argv[0]};
    // "tests tst_x -v2" becomes {"tests", "-v2"}; the null pushed after taking count keeps
    // argv[argc] null.
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    return (*program)(count, arguments.data());
}

QStringList selfArguments() { return {running()}; }

}  // namespace TestMain

int main(int argc, char **argv) { return TestMain::run(argc, argv); }
