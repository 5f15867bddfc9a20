/*
 * Holds the main window's start-up rules. StartupSequence::run fills the session from the settings
 * store and the command line, calls the sign-on step, makes sure a starter project exists when one
 * is needed, and sets the locale and the user's rights. It then hands the project path to the
 * context. The full sequence runs only when the session has no project path yet; otherwise only
 * the small font and useProject are redone. checkProjectFile and reportFailure are separate steps
 * for the caller: the first throws FileNotFound for a missing project, and the second turns a
 * KivError into a message and says whether the open-project dialog should follow.
 */
#include "mainwindow/startup.h"

#include "common/dialogs.h"
#include "common/kiverror.h"
#include "mainwindow/commandline.h"
#include "store/projectlocation.h"
#include "store/appcontext.h"
#include "store/schema.h"
#include "store/userview.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>

#include <utility>


QString abbreviatedLanguageName(const QLocale &locale)
{
    // The C locale and AnyLanguage have no name and give an empty string.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return {};
    if (locale.language() == QLocale::English) {
        switch (locale.territory()) {
        case QLocale::UnitedKingdom: return QStringLiteral("ENG");
        case QLocale::Australia: return QStringLiteral("ENA");
        case QLocale::Canada: return QStringLiteral("ENC");
        case QLocale::Ireland: return QStringLiteral("ENI");
        case QLocale::NewZealand: return QStringLiteral("ENZ");
        case QLocale::SouthAfrica: return QStringLiteral("ENS");
        // English for any other territory, the United States included, gives ENU.
        default: return QStringLiteral("ENU");
        }
    }
    // Other languages: their three-letter ISO 639-2 code (DEU, FRA, ITA ...).
    return QLocale::languageToCode(locale.language(),
                                   QLocale::LanguageCodeTypes(QLocale::ISO639Part2T | QLocale::ISO639Part3))
        .toUpper();
}

QString smallFontNameFor(const QStringList &installedFamilies)
{
    const QString lucida = QStringLiteral("Lucida Console");
    // The match ignores case but returns the name spelled as given here.
    return installedFamilies.contains(lucida, Qt::CaseInsensitive) ? lucida : QStringLiteral("MS Sans Serif");
}

namespace StarterProject {

bool isStarterPath(const QString &path, const InstallFolders &folders)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const QString &folder : {folders.program, folders.userData}) {
        // An empty folder is skipped, since an empty QDir is the current directory and a relative
        // path there could match. Both sides are made absolute, so with program folder "/data" the
        // path "/data/Data/KivCards.mdb" matches.
        if (!folder.isEmpty() && absolute == QFileInfo(QDir(folder).filePath(RelativePath)).absoluteFilePath())
            return true;
    }
    return false;
}

}  // namespace StarterProject

StartupSequence::StartupSequence(AppContext &context, SignOnStep signOn, InstallFolders folders)
    : m_context(context), m_signOn(std::move(signOn)), m_folders(std::move(folders))
{
}

bool StartupSequence::run(const QString &commandLine)
{
    ProjectSession &session = m_context.session;
    BoardDocument &document = m_context.document;
    const SettingsStore &settings = m_context.settings;

    // Set on every run, whether or not the rest of the sequence runs.
    session.providerName = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
    // A path already in the session skips the command line, the sign-on and the starter project.
    if (session.projectPath.isEmpty()) {
        session.iconPath = settings.program(QStringLiteral("iconpath"));

        const CommandLineArgs args = CommandLineArgs::parse(commandLine);
        session.projectPath = args.projectPath;
        session.cmdLineUser = args.login;
        session.cmdLinePassword = args.password;

        // The command line's project wins; the stored one is used only when the command line names
        // none.
        if (session.projectPath.isEmpty())
            session.projectPath = settings.program(QStringLiteral("A"));
        Mru::readInto(settings, session);

        // The sign-on (or, on a workstation never set up, the first-time
        // set-up) decides who works and whether the run goes on.
        if (m_signOn)
            m_signOn(m_context);
        // The sign-on can cancel the start. Nothing after it runs, and the caller ends the
        // program.
        if (session.abortStartup)
            return false;

        // This comes after the sign-on because a newly made project is created with
        // session.userId.
        ensureStarterProject();

        session.localeLanguage = abbreviatedLanguageName(QLocale::system());
        session.userStrength = settings.user(session.userId, QStringLiteral("Strength"));
        // A user with no stored strength gets read-only rights.
        if (session.userStrength.isEmpty())
            session.userStrength = UserRights::ReadOnly;
    }
    // QFontDatabase needs a GUI application. Under a plain core application the empty list picks
    // "MS Sans Serif".
    document.geometry.smallFontName =
        smallFontNameFor(qobject_cast<QGuiApplication *>(QGuiApplication::instance()) ? QFontDatabase::families()
                                                                                      : QStringList());
    m_context.useProject(session.projectPath);
    return true;
}

void StartupSequence::ensureStarterProject()
{
    ProjectSession &session = m_context.session;
    const bool noProject = session.projectPath.isEmpty();
    // A named project is replaced only when it is missing and sits in one of the starter places.
    // Any other missing project is left for checkProjectFile to report.
    const bool missingStarter = !noProject && !ProjectLocation::mayExist(session.projectPath)
                             && StarterProject::isStarterPath(session.projectPath, m_folders);
    if (!noProject && !missingStarter)
        return;
    // When nothing is named, the first-time set-up's starter path is used. Its folder and a
    // project owned by the user are made when absent, and the path goes into the MRU. A missing
    // starter that was named is remade at the same path without touching the MRU.
    const QString path = noProject ? FirstTimeSetUp::starterProjectPath(m_folders) : session.projectPath;
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        Schema::createProject(path, session.userId);
    }
    session.projectPath = path;
    if (noProject)
        Mru::pushProject(m_context.settings, session, path);
}

void StartupSequence::checkProjectFile() const
{
    const QString &path = m_context.session.projectPath;
    // An empty path counts as a missing file.
    if (path.isEmpty() || !ProjectLocation::mayExist(path))
        throw KivError(ErrorNumber::FileNotFound, QStringLiteral("File not found"), QStringLiteral("KivCards"));
}

bool StartupSequence::reportFailure(const KivError &error) const
{
    Dialogs &dialogs = m_context.dialogs;
    // Only a missing file sends the caller on to the open-project dialog; every other error
    // returns false.
    if (error.number() == ErrorNumber::FileNotFound) {
        dialogs.message(QString(), joinLines({QStringLiteral("You are trying to start with a file called "),
                                              m_context.session.projectPath,
                                              QStringLiteral("which is missing, if you cant find your file"),
                                              QStringLiteral("contact your administrator")}));
        return true;
    }
    dialogs.message(QStringLiteral("MDI Main Initial Load Error"),
                    joinLines({QStringLiteral("There would appear to be a serious error"),
                               QStringLiteral("possibly due to a corruption in the Registry"), QString(),
                               QStringLiteral("Try using File Open to find your project,"),
                               QStringLiteral("if the error persists contact your administrator"), QString(),
                               error.description() + QStringLiteral(", ") + QString::number(error.number())
                                   + QStringLiteral(", ") + error.source()}));
    return false;
}
