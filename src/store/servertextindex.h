#pragma once

#include <QtGlobal>

class ProjectDatabase;

// The word index of a project on the server: a trigram GIN index (pg_trgm)
// on the same text qryFindit.Alltext holds. The server keeps it in step
// with every write and its planner uses it for the search's ILIKE by
// itself, so no search has to name it.
namespace ServerTextIndex {

inline constexpr const char *IndexName = "idxfindtexttrgm";

bool isPresent(ProjectDatabase &db);
// Makes the extension (when this login may) and the index; false when it
// was there already. Throws KivError when the server has no pg_trgm.
// InTransaction blocks other users' writes while it builds (instant on a
// new project, and what a copy into the server wants); Concurrently lets
// them go on and must run outside any transaction.
enum class Build { InTransaction, Concurrently };
bool create(ProjectDatabase &db, Build build = Build::InTransaction);
void drop(ProjectDatabase &db);
qint64 sizeBytes(ProjectDatabase &db);

}  // namespace ServerTextIndex
