#pragma once

#include <QString>

#include <optional>

// Where a project lives: a file path (an SQLite file, the default), or a
// database on a PostgreSQL server named by a libpq connection URI:
//
//   postgresql://[user@]host[:port]/dbname[?param=value&...]
//   postgresql:///dbname?host=/run/postgresql     (a Unix socket folder)
//
// A password in the URI is accepted for the connection but never kept: the
// recently-used list, captions and messages use display().
class ProjectLocation {
public:
    // What a server URI names, decoded.
    struct Server {
        QString host;      // a host name, or a socket folder (starts with '/')
        int port = -1;     // -1: libpq's default
        QString database;
        QString user;      // empty: libpq's default (the operating-system user)
        QString password;  // only when the URI held one; never written anywhere
        QString options;   // the remaining parameters, as libpq's "key=value" list
    };

    // The port a server listens on when an address names none.
    static constexpr int DefaultPort = 5432;

    static bool isServerUri(const QString &location);
    // Whether the project may be there: a server URI (the server will say)
    // or an existing file.
    static bool mayExist(const QString &location);
    // The parts of a server URI; nothing when location is not one or is
    // malformed (no database name, a bad port, an unknown scheme).
    static std::optional<Server> parse(const QString &uri);
    // The URI without its password, for lists, captions and messages. A file
    // path is returned as it is.
    static QString display(const QString &location);
    // A URI made of the parts (the password left out).
    static QString uri(const Server &server);
    // Whether two server URIs name the same database of the same server: the
    // same host or socket folder (names without regard to case), port (an
    // omitted one is libpq's default) and database, whatever the login and
    // the other parameters. False when either is not a server URI.
    static bool sameServerDatabase(const QString &first, const QString &second);
};
