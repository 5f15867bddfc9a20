/*
 * Works out who runs a command that changes a project. The password comes from an environment
 * variable or from the terminal with echo off. SignOnCheck then signs the login on, and the user
 * must have full rights. A script with neither a terminal nor the variable gets no password, so
 * the command is refused with a message instead of waiting for input.
 */
#include "cli/clisignon.h"

#include "cli/cliarguments.h"
#include "store/projectsession.h"
#include "users/signoncheck.h"
#include "users/userrights.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <string>

namespace CliSignOn {

namespace {

std::optional<QString> readWithoutEcho(const QString &prompt, CliStreams &streams)
{
    // Without a terminal nothing is prompted or read, so a script is never left waiting on
    // standard input.
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    streams.err << prompt;
    streams.err.flush();
    termios shown{};
    // When the terminal settings cannot be read, the line is still read, only with echo on.
    const bool quiet = tcgetattr(STDIN_FILENO, &shown) == 0;
    if (quiet) {
        termios hidden = shown;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
    // The saved settings are put back whether or not the read succeeded. The newline that follows
    // is printed because the user's Enter was not echoed.
    if (quiet)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
    streams.err << "\n";
    streams.err.flush();
    if (!read)
        return std::nullopt;
    return QString::fromStdString(line);
}

QString oneLine(const QList<Notice> &notices)
{
    QStringList parts;
    for (const Notice &notice : notices)
        parts << QString(notice.text).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return parts.join(QLatin1Char(' '));
}

}  // namespace

std::optional<QString> password(const char *variable, const QString &prompt, CliStreams &streams)
{
    if (qEnvironmentVariableIsSet(variable))
        return qEnvironmentVariable(variable);
    return readWithoutEcho(prompt, streams);
}

QString requiredLogin(const CliArguments &args, const QString &what)
{
    const QString login = args.text(QStringLiteral("user"));
    if (login.isEmpty())
        throw UsageError(QStringLiteral("--user LOGIN is needed to %1 (the password comes from %2 or the terminal)")
                             .arg(what, QString::fromLatin1(PasswordVariable)));
    return login;
}

bool signOnToChange(const QString &login, SettingsStore &settings, ProjectSession &session, CliStreams &streams,
                    const QString &what)
{
    const std::optional<QString> typed =
        password(PasswordVariable, QStringLiteral("Password for %1: ").arg(login), streams);
    if (!typed) {
        streams.err << "kivcards-cli: no password for " << login << ": set " << PasswordVariable
                    << " or run the command on a terminal\n";
        return false;
    }
    // A wrong password and a lock-out get the same wording. Any other refusal prints the checker's
    // own notices.
    const SignOnCheck::Outcome outcome = SignOnCheck(settings, session).submit(login, *typed, false);
    switch (outcome.result) {
    case SignOnCheck::Result::SignedOn:
        break;
    case SignOnCheck::Result::WrongPassword:
    case SignOnCheck::Result::LockedOut:
        streams.err << "kivcards-cli: " << login << " could not sign on: the password is incorrect\n";
        return false;
    default:
        streams.err << "kivcards-cli: " << login << " could not sign on: " << oneLine(outcome.notices) << "\n";
        return false;
    }
    // Rights are judged only after a successful sign-on, from what that sign-on stored in session.
    if (!UserRights::canChange(session)) {
        streams.err << "kivcards-cli: " << login << " is a read-only user and may not " << what << "\n";
        return false;
    }
    return true;
}

}  // namespace CliSignOn
