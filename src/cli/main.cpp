// kivcards-cli: the command-line companion of the board.
#include "cli/clicommands.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // It draws reports and the board into files and never shows a window, so
    // it needs no display (a nightly print runs without one).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runCli(QCoreApplication::arguments().mid(1));
}
