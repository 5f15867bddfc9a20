/*
 * Splits the program's one argument into project path, login and password. An argument not in the
 * marked form is the whole path. A marked one loses its leading "/" and is cut at the first "*",
 * then at the first "&" after it.
 */
#include "mainwindow/commandline.h"

#include <QRegularExpression>

namespace {

// "/" followed by a full path: "//home/..." or "/C:\..." / "/C:/...".
bool isMarkedForm(const QString &argument)
{
    static const QRegularExpression marked(QStringLiteral("^/(/|[A-Za-z]:[\\\\/])"));
    return marked.match(argument).hasMatch();
}

}  // namespace

CommandLineArgs CommandLineArgs::parse(const QString &argument)
{
    CommandLineArgs args;
    if (argument.isEmpty())
        return args;
    if (!isMarkedForm(argument)) {
        args.projectPath = argument;
        return args;
    }

    const QString body = argument.mid(1);
    // For example, "//srv/W.mdb*ann&pw" gives body "/srv/W.mdb*ann&pw", path "/srv/W.mdb", login
    // "ann" and password "pw". With no "*", the login and password stay empty.
    const qsizetype star = body.indexOf(QLatin1Char('*'));
    if (star < 0) {
        args.projectPath = body;
        return args;
    }
    args.projectPath = body.left(star);
    const QString credentials = body.mid(star + 1);
    const qsizetype amp = credentials.indexOf(QLatin1Char('&'));
    if (amp < 0) {
        args.login = credentials;
    } else {
        args.login = credentials.left(amp);
        args.password = credentials.mid(amp + 1);
    }
    return args;
}

QString CommandLineArgs::joinArguments(const QStringList &arguments)
{
    return arguments.join(QLatin1Char(' '));
}
