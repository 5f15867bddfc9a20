#pragma once

#include <QString>

// Project files of the program's earlier versions, made the way those
// versions made them: the SQL scripts in support/schemafixtures (v1.sql,
// then each later version's changes, v2.sql ...), with the settings, panels,
// aliases and colours of a project made new today and no cards.
namespace OlderProject {

// Makes the file at path (which must not exist) at the given version (1..7).
void make(const QString &path, int version);

// Runs one of the scripts on the file at path.
void runScript(const QString &path, const QString &scriptName);

}  // namespace OlderProject
