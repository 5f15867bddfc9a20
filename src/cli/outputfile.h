#pragma once

#include <QString>

// The output file of a command (--csv, --pdf): never the project itself
// under any spelling, nor any existing project (database) file, which the
// command line does not replace. Throws UsageError naming the option.
void checkOutputFile(const QString &option, const QString &output, const QString &project);
