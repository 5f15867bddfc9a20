/*
 * Checks the first user's login and password, then makes the starter project, the user's settings
 * section and the program-wide settings, in that order. checkAccount and writeUser are static, so
 * other ways of adding a user share the same checks and the same starting options. submit stops at
 * the first refusal and returns its notices without writing anything. A KivError from the folder
 * or from creating the project passes out before any setting is written.
 */
#include "users/firsttimesetup.h"

#include "common/installlayout.h"
#include "common/moveicons.h"
#include "store/appcontext.h"
#include "store/schema.h"
#include "users/passwordstore.h"
#include "users/signoncheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString DataFolder = QStringLiteral("Data");
const QString StarterProject = QStringLiteral("KivCards.mdb");

// A folder the program can create files in, made when missing.
bool usableFolder(const QString &path)
{
    // mkpath also succeeds when the folder already exists, so a later run reaches the writable
    // check instead of failing here.
    if (!QDir().mkpath(path))
        return false;
    const QFileInfo info(path);
    // A folder that exists but cannot be written to, or a file of that name, is refused like a
    // folder that cannot be made.
    return info.isDir() && info.isWritable();
}

QString withSlash(const QString &folder)
{
    // For example, "/opt/kiv" becomes "/opt/kiv/", while "/opt/kiv/" is kept as it is, so the
    // stored iconpath always ends in a slash.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

InstallFolders InstallFolders::current()
{
    return {InstallLayout::filesFolder(QCoreApplication::applicationDirPath()),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)};
}

FirstTimeSetUp::FirstTimeSetUp(AppContext &context, InstallFolders folders)
    : m_context(context), m_folders(std::move(folders))
{
}

Notice FirstTimeSetUp::cancelled()
{
    return {QStringLiteral("KivCards Lite Initial SetUp Cancelled"),
            QStringLiteral("You must supply the requested information for the system to work"), MessageIcon::Warning};
}

Notice FirstTimeSetUp::unexpectedError(const KivError &error)
{
    return {QStringLiteral("First Time Set Up"),
            joinLines({QStringLiteral("An unexpected error has occurred"),
                       QStringLiteral("If the problem persists contact the administrator"),
                       error.description() + QStringLiteral(", ") + QString::number(error.number())
                           + QStringLiteral(", ") + error.source()})};
}

QString FirstTimeSetUp::starterProjectPath(const InstallFolders &folders)
{
    // Always the user's own data folder: a program installed for all users
    // cannot write beside itself, and a starter made there in one copy (a
    // build folder, a portable copy) would be lost to the next.
    const QString userData = QDir(folders.userData).filePath(DataFolder);
    // Without the isEmpty test, an empty userData would turn into the relative path "Data"; the
    // test runs before any folder is made.
    if (folders.userData.isEmpty() || !usableFolder(userData))
        throw KivError(ErrorNumber::PermissionDenied,
                       QStringLiteral("The folder %1 cannot hold the starter project")
                           .arg(QDir::toNativeSeparators(userData)),
                       QStringLiteral("First Time Set Up"));
    return QDir(userData).filePath(StarterProject);
}

std::optional<FirstTimeSetUp::Outcome> FirstTimeSetUp::checkAccount(const QString &login, const QString &password,
                                                                    const QString &confirmation)
{
    if (login.isEmpty())
        return Outcome{Result::LoginMissing, {SignOnCheck::loginMissing()}};
    if (!SettingsStore::canStoreLogin(login))
        return Outcome{Result::LoginNotStorable, {SignOnCheck::loginNotStorable(login)}};
    // QString::size counts UTF-16 units, and both ends are inclusive: 6 and 24 pass, 5 and 25 do
    // not.
    if (password.size() < MinPasswordLength || password.size() > MaxPasswordLength)
        return Outcome{Result::PasswordLength,
                       {{QStringLiteral("Password not Present or Invalid"),
                         QStringLiteral("You must provide a password between 6 and 24 characters")}}};
    if (confirmation != password)
        return Outcome{Result::Mismatch,
                       {{QStringLiteral("Passwords Do Not Match"),
                         QStringLiteral("The passwords do not match please re enter")}}};
    return std::nullopt;
}

void FirstTimeSetUp::writeUser(SettingsStore &settings, const QString &login, const QString &password,
                               const QString &strength, const QString &programFolder)
{
    PasswordStore(settings).setPassword(login, password);
    settings.setUser(login, QStringLiteral("qryByPeriod"), QString());
    settings.setUser(login, QStringLiteral("showcount"), QStringLiteral("N"));
    settings.setUser(login, PasswordStore::StrengthKey, strength);
    // Settings keys match case exactly: the drag reads "moveicon".
    settings.setUser(login, QStringLiteral("moveicon"), MoveIcons::defaultIcon(programFolder));
    settings.sync();
}

FirstTimeSetUp::Outcome FirstTimeSetUp::submit(const QString &login, const QString &password,
                                               const QString &confirmation, bool readOnly)
{
    // Returned unchanged: nothing has been created or written when a check refuses.
    if (const auto refused = checkAccount(login, password, confirmation))
        return *refused;

    // The project first: when it cannot be made, nothing has been written and
    // the set-up can be tried again.
    const QString projectPath = starterProjectPath(m_folders);
    // An existing file at the path is kept, so running the set-up again does not replace a project
    // already in use.
    if (!QFile::exists(projectPath))
        Schema::createProject(projectPath, login);

    ProjectSession &session = m_context.session;
    SettingsStore &settings = m_context.settings;
    // Set first because writeUser stores this same value as the user's rights.
    session.userStrength = readOnly ? UserRights::ReadOnly : UserRights::Full;
    writeUser(settings, login, password, session.userStrength, m_folders.program);

    settings.setProgram(QStringLiteral("iconpath"), withSlash(m_folders.program));
    settings.setProgram(QStringLiteral("MaxMRU"), QStringLiteral("4"));
    settings.setProgram(QStringLiteral("MRUList"), QStringLiteral("ABCD"));
    // The four recent-file slots take the session's current values; slot A is written again below.
    settings.setProgram(QStringLiteral("A"), session.mruFile1);
    settings.setProgram(QStringLiteral("B"), session.mruFile2);
    settings.setProgram(QStringLiteral("C"), session.mruFile3);
    settings.setProgram(QStringLiteral("D"), session.mruFile4);

    session.iconPath = settings.program(QStringLiteral("iconpath"));
    session.userId = login;
    // A project named when the program was started is the one that opens;
    // the starter project is there for the next start.
    if (session.projectPath.isEmpty())
        session.projectPath = projectPath;
    // Slot A always gets the starter project, even when another project was named at the start,
    // and replaces the value written above.
    settings.setProgram(QStringLiteral("A"), projectPath);
    // One sync covers the program settings; writeUser has already synced the user section.
    settings.sync();
    return {Result::Done, {}};
}
