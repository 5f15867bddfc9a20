// Writes the man pages kivcards.1 and kivcards-cli.1 from the programs' own
// help tables, the ones their --help prints.
//
//   kivcards-make-manpages FOLDER FILES-FOLDER MANUAL-FILE
// FILES-FOLDER and MANUAL-FILE are where the package installs the program's
// files and its manual; the kivcards page names them.
#include "app/apphelp.h"
#include "cli/clihelp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool writePage(const QDir &folder, const HelpPage &page)
{
    const QString path = folder.filePath(page.program + QStringLiteral(".1"));
    QFile file(path);
    const QByteArray roff = page.roff(QStringLiteral("KivCards " KIVCARDS_VERSION)).toUtf8();
    if (file.open(QIODevice::WriteOnly) && file.write(roff) == roff.size())
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(file.errorString()));
    return false;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: kivcards-make-manpages FOLDER FILES-FOLDER MANUAL-FILE\n");
        return 2;
    }
    const QDir folder(arguments.at(0));
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;
    return writePage(folder, AppHelp::page(arguments.at(1), arguments.at(2))) && writePage(folder, CliHelp::page())
               ? 0
               : 1;
}
