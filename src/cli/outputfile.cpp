/*
 * Refuses an output path that is the open project under any spelling (compared by file identity)
 * or any existing project database file, throwing UsageError before anything is written.
 */
#include "cli/outputfile.h"

#include "cli/cliarguments.h"
#include "store/fileidentity.h"
#include "store/outputtarget.h"

void checkOutputFile(const QString &option, const QString &output, const QString &project)
{
    if (FileIdentity::of(output) == FileIdentity::of(project) || OutputTarget::isOpenProject(output))
        throw UsageError(QStringLiteral("--%1 %2 is the project itself; choose another file name (nothing has been written)")
                             .arg(option, output));
    // Checked after the identity test, so the project itself gets its own message.
    if (OutputTarget::isDatabaseFile(output))
        throw UsageError(QStringLiteral("--%1 %2 is an existing project file and is not replaced; choose another file name "
                                        "(nothing has been written)")
                             .arg(option, output));
}
