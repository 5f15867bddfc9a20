// kivcards-cli: the command-line companion of the board.
#include "cli/clicommands.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

QtMessageHandler defaultHandler = nullptr;

// Standard error carries the commands' own one-line messages; the platform's
// remark about a missing runtime folder (usual under cron and in containers)
// would only get in their way.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (defaultHandler)
        defaultHandler(type, context, message);
}

// Only a report draws, and drawing text needs fonts, which need a GUI
// application (on the offscreen platform: no display, no widgets); every
// other command works on the project alone and starts sooner without one.
bool drawsReports(int argc, char *argv[]) { return argc > 1 && qstrcmp(argv[1], "report") == 0; }

}  // namespace

int main(int argc, char *argv[])
{
    // It draws reports and the board into files and never shows a window, so
    // it needs no display (a nightly print runs without one).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    defaultHandler = qInstallMessageHandler(quietHandler);
    if (drawsReports(argc, argv)) {
        QGuiApplication app(argc, argv);
        return runCli(QCoreApplication::arguments().mid(1));
    }
    QCoreApplication app(argc, argv);
    return runCli(QCoreApplication::arguments().mid(1));
}
