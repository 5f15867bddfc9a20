#pragma once

#include "common/kiverror.h"

class ProjectDatabase;
struct sqlite3;

// SQLite's own handle of the project's shared connection (its driver's), for
// the few parts that step through SQLite's interface themselves: reading very
// many rows (RawRows), copying a file page by page, stopping a long statement.
// The program links the SQLite library the Qt driver uses, so the two are one.
namespace NativeConnection {

// Opens the connection when it is closed; throws KivError.
sqlite3 *of(ProjectDatabase &db);

// The error SQLite reports for code on connection (which may be null), in
// the program's numbers as ProjectDatabase gives them.
KivError error(sqlite3 *connection, int code);

}  // namespace NativeConnection
