#pragma once

#include <QString>
#include <QStringList>

// What the program's command line names: a project and, optionally, a login
// and password that pre-fill the sign-on.
//
// The argument is "/" + project path, optionally "*" + login, optionally
// "&" + password. Paths here begin with "/" themselves, so the leading "/"
// marks the form only when what follows is itself a full path
// ("//home/ann/Works.mdb*ann&secret1", "/C:\Data\Works.mdb"); any other
// argument is a plain project path ("/home/ann/Works.mdb", "Works.mdb").
// The login starts at the first "*" of a marked argument and the password at
// the first "&" after it; a path may contain "&".
struct CommandLineArgs {
    QString projectPath;
    QString login;
    QString password;

    bool operator==(const CommandLineArgs &) const = default;

    static CommandLineArgs parse(const QString &argument);
    // The program's arguments (without the program name) as the one
    // argument string: a path holding blanks may arrive split by the shell.
    static QString joinArguments(const QStringList &arguments);
};
