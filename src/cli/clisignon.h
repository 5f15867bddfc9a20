#pragma once

#include "cli/clicommand.h"

#include <QString>

#include <optional>

class CliArguments;
class SettingsStore;
struct ProjectSession;

// Who runs a command that changes a project: the login of --user, signed on
// as the sign-on dialog signs a user on (the stored hash, the login matched
// as the settings match it), with the password taken from an environment
// variable or asked on the terminal with the echo off; never from an
// argument. Commands that only read need none of this.
namespace CliSignOn {

// The variable that holds the password of --user.
inline constexpr const char *PasswordVariable = "KIVCARDS_PASSWORD";
// The variable that holds the password of a user being added by another.
inline constexpr const char *NewPasswordVariable = "KIVCARDS_NEW_PASSWORD";

// The value of variable when it is set, else the answer to prompt typed on
// the terminal without echo; nothing when neither is there (a script
// without the variable).
std::optional<QString> password(const char *variable, const QString &prompt, CliStreams &streams);

// The login of --user; a UsageError naming what needs it when it is missing.
QString requiredLogin(const CliArguments &args, const QString &what);

// Signs login on against settings and sets userId and userStrength in
// session. False, after saying why on the error stream, when there is no
// password, the sign-on fails, or the user is read-only and so may not do
// what (e.g. "replicate cards").
bool signOnToChange(const QString &login, SettingsStore &settings, ProjectSession &session, CliStreams &streams,
                    const QString &what);

}  // namespace CliSignOn
