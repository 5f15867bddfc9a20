#pragma once

#include <QString>

#include <functional>
#include <optional>

class Dialogs;
class QSqlDatabase;

// Opening a connection to a project on a PostgreSQL server.
//
// Credentials come the way the server's users expect them: libpq reads
// ~/.pgpass, PGPASSWORD, PGSERVICE and uses peer or Kerberos authentication.
// Only when the server still asks for a password is the password prompt
// asked (the program shows a password box); the answer stays in memory for
// reconnecting and is never written anywhere.
namespace ServerConnection {

// Asks for the password of a server location (shown without any password);
// nothing when the user cancels.
using PasswordPrompt = std::function<std::optional<QString>(const QString &location)>;
void setPasswordPrompt(PasswordPrompt prompt);
// The program's prompt: a password box of dialogs (which must outlive the
// connections it is asked for).
void askPasswordsIn(Dialogs &dialogs);
inline const QString PasswordTitle = QStringLiteral("KivCards Server");
QString passwordLabel(const QString &location);

struct Opened {
    bool readOnly = false;
    QString readOnlyReason;
};

enum class PasswordAsking { MayAsk, NeverAsk };

// Adds and opens the connection called connectionName to the server URI.
// password is used when set and filled in when the prompt was asked (never,
// with NeverAsk: a connection made in the background). Throws KivError: a
// malformed address or a login the server refuses; error
// ConnectionLost when it cannot be reached (down, restarting, no network, not
// taking connections). A login that may only read opens read-only.
Opened open(const QString &connectionName, const QString &uri, bool readOnlyRequested, QString &password,
            PasswordAsking asking = PasswordAsking::MayAsk);

// Whether the server at uri takes a connection now (opened and closed
// again at once, on a connection of its own; safe on any thread).
bool answers(const QString &uri, const QString &password);

// How long a statement waits for another user's lock (as the file's busy
// timeout) and for the server to answer a connection.
constexpr int LockTimeoutMs = 5000;
constexpr int ConnectTimeoutSeconds = 10;

}  // namespace ServerConnection
