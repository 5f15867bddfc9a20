// The KivCards program: the splash, then the main window with the board.
#include "common/dialogs.h"
#include "common/qtdialogs.h"
#include "common/resources.h"
#include "mainwindow/commandline.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/splash.h"
#include "store/appcontext.h"

#include <QApplication>

#include <exception>
#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(SettingsStore::Application);
    QApplication::setOrganizationName(SettingsStore::Application);
    QApplication::setApplicationVersion(QStringLiteral(KIVCARDS_VERSION));
    initKivcardsResources();

    SettingsStore settings;
    QtDialogs dialogs;
    AppContext context(settings, dialogs);
    dialogs.refuseWhile([&context] { return context.db.inWriteTransaction(); });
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
