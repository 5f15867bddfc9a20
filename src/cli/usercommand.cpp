/*
 * Adds a user to this workstation's settings. The words must be exactly add LOGIN, --rights sets
 * the strength, and the password comes from an environment variable or the terminal. The first
 * user needs no sign-on; once any user exists, a full user must sign on first. FirstTimeSetUp
 * checks the account before it is written.
 */
#include "cli/usercommand.h"

#include "cli/cliarguments.h"
#include "cli/clisignon.h"
#include "store/projectsession.h"
#include "store/settingsstore.h"
#include "users/firsttimesetup.h"
#include "users/passwordstore.h"

#include <QCoreApplication>

namespace {

// Turns the --rights word into the stored UserRights value; any other word is a usage error.
QString strengthNamed(const QString &rights)
{
    if (rights == QStringLiteral("full"))
        return UserRights::Full;
    if (rights == QStringLiteral("read-only"))
        return UserRights::ReadOnly;
    throw UsageError(QStringLiteral("--rights must be full or read-only, not %1")
                         .arg(rights.isEmpty() ? QStringLiteral("nothing") : rights));
}

// The new user's password and its confirmation: the variable's value twice,
// or typed twice on the terminal.
std::optional<std::pair<QString, QString>> newPassword(const char *variable, const QString &login,
                                                       CliStreams &streams)
{
    // A set variable serves as both password and confirmation, so the two always match; an empty
    // value still counts as set.
    if (qEnvironmentVariableIsSet(variable)) {
        const QString value = qEnvironmentVariable(variable);
        return std::pair{value, value};
    }
    const auto first = CliSignOn::password(variable, QStringLiteral("New password for %1: ").arg(login), streams);
    // Without a first password, for example when there is no terminal, there is no password at
    // all. A missing confirmation becomes empty text, which the account check then compares.
    if (!first)
        return std::nullopt;
    const auto again = CliSignOn::password(variable, QStringLiteral("Confirm the password: "), streams);
    return std::pair{*first, again.value_or(QString())};
}

}  // namespace

int UserCommand::run(const QStringList &arguments, CliStreams &streams)
{
    const CliArguments args(arguments, {QStringLiteral("rights"), QStringLiteral("user")});
    const QStringList &words = args.positional();
    // words.value(0) is empty when there are no words, so this test also catches a bare command.
    if (words.value(0) != QStringLiteral("add"))
        throw UsageError(words.isEmpty() ? QStringLiteral("add missing") : QStringLiteral("unknown action %1").arg(words.first()));
    if (words.size() != 2)
        throw UsageError(words.size() < 2 ? QStringLiteral("LOGIN missing") : QStringLiteral("one LOGIN expected"));
    const QString login = words.at(1);
    if (!args.has(QStringLiteral("rights")))
        throw UsageError(QStringLiteral("--rights missing"));
    const QString strength = strengthNamed(args.text(QStringLiteral("rights")));

    // The user's own settings file: the users of this workstation.
    SettingsStore settings;
    PasswordStore users(settings);
    // Whether any user exists decides both the sign-on and which variable holds the new password.
    const bool firstUser = !users.anyUser();
    if (firstUser && args.has(QStringLiteral("user")))
        throw UsageError(QStringLiteral("there is no user yet: the first user is added without --user"));
    if (!firstUser) {
        ProjectSession session;
        const QString admin = CliSignOn::requiredLogin(args, QStringLiteral("add a user"));
        if (!CliSignOn::signOnToChange(admin, settings, session, streams, QStringLiteral("add users")))
            return 1;
    }
    // An existing login is refused before any password is asked for.
    if (users.isUser(login)) {
        streams.err << "kivcards-cli: " << login << " is a user already; nothing was changed\n";
        return 1;
    }

    const auto typed = newPassword(firstUser ? CliSignOn::PasswordVariable : CliSignOn::NewPasswordVariable, login,
                                   streams);
    if (!typed) {
        streams.err << "kivcards-cli: no password for " << login << ": set "
                    << (firstUser ? CliSignOn::PasswordVariable : CliSignOn::NewPasswordVariable)
                    << " or run the command on a terminal\n";
        return 1;
    }
    // A refusal can carry several notices; each goes on its own stderr line, with CRLFs turned
    // into spaces.
    if (const auto refused = FirstTimeSetUp::checkAccount(login, typed->first, typed->second)) {
        for (const Notice &notice : refused->notices)
            streams.err << "kivcards-cli: " << QString(notice.text).replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                        << "\n";
        return 1;
    }
    FirstTimeSetUp::writeUser(settings, login, typed->first, strength, InstallFolders::current().program);
    streams.out << "Added " << (strength == UserRights::ReadOnly ? "read-only" : "full") << " user " << login << "\n";
    return 0;
}
