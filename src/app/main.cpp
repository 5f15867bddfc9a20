// The KivCards program.
#include "common/qtdialogs.h"
#include "store/appcontext.h"
#include "store/orgsettings.h"
#include "store/schema.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QStandardPaths>

namespace {

QString starterProjectPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Data");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/KivCards.mdb");
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KivCards"));
    QApplication::setOrganizationName(QStringLiteral("KivCards"));

    SettingsStore settings;
    QtDialogs dialogs;
    AppContext context(settings, dialogs);
    context.state.userId = qEnvironmentVariable("USER", QStringLiteral("kivcards"));

    QString path = settings.program(QStringLiteral("A"));
    if (path.isEmpty() || !QFile::exists(path)) {
        path = starterProjectPath();
        if (!QFile::exists(path))
            Schema::createProject(path, context.state.userId);
    }
    context.useProject(path);

    QMainWindow window;
    window.setObjectName(QStringLiteral("frmMDIMain"));
    try {
        OrgSettingsStore::loadInto(context.db, context.state);
        window.setWindowTitle(context.state.organisation);
    } catch (const KivError &error) {
        context.dialogs.message(error.source(), error.description(), MessageIcon::Critical);
        return 1;
    }
    window.setCentralWidget(new QLabel(context.state.systemName));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
