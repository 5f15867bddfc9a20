// The KivCards program: the splash, then the main window with the board.
#include "app/apphelp.h"
#include "common/dialogs.h"
#include "common/installlayout.h"
#include "common/qtdialogs.h"
#include "common/resources.h"
#include "mainwindow/commandline.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/splash.h"
#include "store/appcontext.h"
#include "store/serverconnection.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

#include <exception>
#include <memory>
#include <optional>

namespace {

// --help and --version answer on standard output before any window, so they
// need no display.
std::optional<int> answerOption(int argc, char *argv[])
{
    if (argc != 2)
        return std::nullopt;
    const QByteArray option(argv[1]);
    if (option != "--help" && option != "--version")
        return std::nullopt;
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (option == "--version") {
        out << AppHelp::versionLine() << '\n';
        return 0;
    }
    const QString files = InstallLayout::filesFolder(QCoreApplication::applicationDirPath());
    out << AppHelp::page(QDir::toNativeSeparators(files), InstallLayout::manualPage(files)).text();
    return 0;
}

}  // namespace

int main(int argc, char *argv[])
{
    if (const auto answered = answerOption(argc, argv))
        return *answered;
    QApplication app(argc, argv);
    QApplication::setApplicationName(SettingsStore::Application);
    QApplication::setOrganizationName(SettingsStore::Application);
    QApplication::setApplicationVersion(QStringLiteral(KIVCARDS_VERSION));
    // The installed desktop entry, so that the desktop shows its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kivcards.KivCards"));
    initKivcardsResources();

    SettingsStore settings;
    QtDialogs dialogs;
    AppContext context(settings, dialogs);
    dialogs.refuseWhile([&context] { return context.db.inWriteTransaction(); });
    // A server that still wants a password after ~/.pgpass, PGPASSWORD and
    // the like: asked in a box, kept in memory only.
    ServerConnection::askPasswordsIn(dialogs);
    const QString commandLine = CommandLineArgs::joinArguments(QApplication::arguments().mid(1));

    std::unique_ptr<MainWindow> window;
    Splash splash(context);
    dialogs.setParent(&splash);

    // ShowBoard: the main window (whose start-up loads the board), then the
    // splash goes.
    QObject::connect(&splash, &Splash::finished, [&] {
        try {
            window = std::make_unique<MainWindow>(context);
            dialogs.setParent(window.get());
            window->showMaximized();
            if (!window->start(commandLine)) {
                window.reset();
                QApplication::quit();
            }
        } catch (const std::exception &) {
            window.reset();
            dialogs.setParent(nullptr);
            context.dialogs.message(QStringLiteral("Splash Unload"), QStringLiteral("Start of KivCards abandoned"));
            QApplication::quit();
        }
    });

    splash.start();
    return app.exec();
}
