/*
 * Tells server addresses from file paths and converts between a PostgreSQL connection URI and its
 * decoded parts. parse reads the URI, lets query parameters override the host, port, database,
 * user and password, and keeps any other parameter in libpq's quoted "key=value" form, joined by
 * semicolons. uri reverses that: it unquotes those values and leaves the password out. display and
 * sameServerDatabase both go through parse, so an address parse refuses is shown as malformed and
 * never matches another.
 */
#include "store/projectlocation.h"

#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QStringList &schemes()
{
    static const QStringList names{QStringLiteral("postgresql://"), QStringLiteral("postgres://")};
    return names;
}

// libpq's "key=value" form quotes values with spaces or quotes.
QString connectOption(const QString &key, const QString &value)
{
    QString quoted = value;
    // Backslashes are escaped before quotes so that the backslash added for a quote is not
    // doubled. Example: it's becomes it\'s, and because the text changed it is wrapped as 'it\'s'.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    // An empty value is quoted too, giving key='' rather than a bare "key=".
    if (quoted.isEmpty() || quoted.contains(QLatin1Char(' ')) || quoted != value)
        quoted = QLatin1Char('\'') + quoted + QLatin1Char('\'');
    return key + QLatin1Char('=') + quoted;
}

}  // namespace

bool ProjectLocation::isServerUri(const QString &location)
{
    for (const QString &scheme : schemes())
        if (location.startsWith(scheme, Qt::CaseInsensitive))
            return true;
    return false;
}

bool ProjectLocation::mayExist(const QString &location)
{
    return isServerUri(location) || QFileInfo(location).isFile();
}

std::optional<ProjectLocation::Server> ProjectLocation::parse(const QString &uri)
{
    if (!isServerUri(uri))
        return std::nullopt;
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    Server server;
    // These URI parts are only defaults: the query loop below overwrites them when the same name
    // appears as a parameter.
    server.host = url.host(QUrl::FullyDecoded);
    server.port = url.port(-1);
    server.user = url.userName(QUrl::FullyDecoded);
    server.password = url.password(QUrl::FullyDecoded);
    // mid(1) drops the path's leading slash, so "/cards" gives the database "cards".
    server.database = url.path(QUrl::FullyDecoded).mid(1);
    // Refuses an address whose authority text is present but yields no host, no port and no user.
    if (!url.authority().isEmpty() && url.host().isEmpty() && url.port(-1) < 0 && server.user.isEmpty())
        return std::nullopt;
    QStringList options;
    const QUrlQuery query(url);
    // When a parameter repeats, the last one wins, because each one simply assigns.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QStringLiteral("host"))
            server.host = value;
        else if (key == QStringLiteral("port")) {
            bool ok = false;
            server.port = value.toInt(&ok);
            // A port parameter that is not a whole number makes the whole address invalid, not
            // just the port.
            if (!ok)
                return std::nullopt;
        } else if (key == QStringLiteral("dbname"))
            server.database = value;
        else if (key == QStringLiteral("user"))
            server.user = value;
        else if (key == QStringLiteral("password"))
            server.password = value;
        else
            options << connectOption(key, value);
    }
    // A slash left in the name means the path had more than one segment, as in "/a/b".
    if (server.database.isEmpty() || server.database.contains(QLatin1Char('/')))
        return std::nullopt;
    // -1 (no port given) passes here and means libpq's default.
    if (server.port == 0 || server.port > 65535)
        return std::nullopt;
    server.options = options.join(QLatin1Char(';'));
    return server;
}

QString ProjectLocation::uri(const Server &server)
{
    // A socket folder's slashes stay readable; libpq reads them either way.
    const auto encoded = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text, "/")); };
    const bool socketFolder = server.host.startsWith(QLatin1Char('/'));
    QUrlQuery query;
    QString authority;
    if (socketFolder || server.host.isEmpty()) {
        if (socketFolder)
            query.addQueryItem(QStringLiteral("host"), encoded(server.host));
        if (server.port > 0)
            query.addQueryItem(QStringLiteral("port"), QString::number(server.port));
        if (!server.user.isEmpty())
            query.addQueryItem(QStringLiteral("user"), encoded(server.user));
    } else {
        if (!server.user.isEmpty())
            authority = encoded(server.user) + QLatin1Char('@');
        // A host containing ':' is taken as an IPv6 address and bracketed so its colons are not
        // read as a port separator.
        authority += server.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + server.host + QLatin1Char(']')
                                                             : encoded(server.host);
        if (server.port > 0)
            authority += QLatin1Char(':') + QString::number(server.port);
    }
    for (const QString &option : server.options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = option.indexOf(QLatin1Char('='));
        QString value = option.mid(equals + 1);
        // This undoes connectOption's quoting: the outer quotes are stripped and the escaped quote
        // and backslash are restored, and the value is then percent-encoded for the query.
        if (value.startsWith(QLatin1Char('\'')))
            value = value.mid(1, value.size() - 2)
                        .replace(QStringLiteral("\\'"), QStringLiteral("'"))
                        .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        query.addQueryItem(option.left(equals), encoded(value));
    }
    QString text = QStringLiteral("postgresql://") + authority + QLatin1Char('/') + encoded(server.database);
    if (!query.isEmpty())
        text += QLatin1Char('?') + query.query(QUrl::FullyEncoded);
    return text;
}

bool ProjectLocation::sameServerDatabase(const QString &first, const QString &second)
{
    const auto one = parse(first);
    const auto other = parse(second);
    if (!one || !other)
        return false;
    // An omitted port counts as 5432, so "h/db" and "h:5432/db" match; the database name is still
    // compared with case.
    const auto port = [](const Server &server) { return server.port > 0 ? server.port : DefaultPort; };
    return one->host.compare(other->host, Qt::CaseInsensitive) == 0 && port(*one) == port(*other)
           && one->database == other->database;
}

QString ProjectLocation::display(const QString &location)
{
    if (!isServerUri(location))
        return location;
    const auto server = parse(location);
    // A fixed text is returned instead of the input, so an unparseable address that holds a
    // password is never shown.
    if (!server)
        return QStringLiteral("postgresql://(malformed address)");
    return uri(*server);
}
