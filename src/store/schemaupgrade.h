#pragma once

#include <QList>
#include <QString>

class ProjectDatabase;

// One step of the ordered upgrade: brings a file of the version before to
// version. Each step checks before it changes, so running it on a file that
// already has its objects changes nothing.
struct SchemaStep {
    int version = 0;
    QString what;
    bool (*apply)(ProjectDatabase &db) = nullptr;  // true when it changed the file
};

// How opening a project file stands to its version.
enum class SchemaAccess {
    AsItIs,           // the program's own version
    Upgrade,          // older, and this user may write it: upgraded on opening
    ReadOnlyNewer,    // made by a newer program: opened read-only
    ReadOnlyOlder,    // older, but not writable here: read as it is, read-only
    NeedsUpgradeFirst,  // older than this program can read, and not writable here
};

// What the upgrade of one file did.
struct UpgradeResult {
    int fromVersion = 0;
    int toVersion = 0;
    bool upgraded() const { return toVersion > fromVersion; }
    QString copyPath;  // the copy taken before the first step (empty when none was needed)
};

// The ordered steps from each version to the next, and the upgrade of a file
// by them.
//
// An upgrade runs in one write transaction: the copy of the file as it was
// (flushed and named after the commit), then every step from the file's
// version on, each stamping its version.
// A kill at any moment leaves the file at its old version or at the new one;
// another user opening the same file meanwhile waits for the lock like for
// any other change, then finds it upgraded. Every step is instant at any
// size: what takes long (filling the word index) is left to FullTextIndex,
// which does it in short steps of its own.
class SchemaUpgrade {
public:
    explicit SchemaUpgrade(ProjectDatabase &db) : m_db(db) {}

    static const QList<SchemaStep> &steps();
    static SchemaAccess access(int fileVersion, bool writable);

    // "<name>.before-v<version>.mdb" beside the project: the file as it was
    // before it was brought to version.
    static QString copyPathFor(const QString &projectPath, int version);

    // Upgrades the file to the program's version unless it is there already
    // (or beyond). Throws KivError when the lock cannot be had (541), the
    // copy cannot be written or a step fails; the file is then unchanged.
    UpgradeResult run();

private:
    // Makes the copy durable and gives it its name; the older copies go.
    void placeCopy(const QString &partial, const QString &copyPath);
    // Every step after fromVersion, each stamping its version (in the caller's transaction).
    void applySteps(int fromVersion);
    void keepOnlyCopy(const QString &copyPath);

    ProjectDatabase &m_db;
};

// The checks every opening makes of a project file's version.
namespace ProjectSchema {

struct Opening {
    int fileVersion = 0;          // as found
    SchemaAccess access = SchemaAccess::AsItIs;
    UpgradeResult upgrade;        // when it was upgraded
    QString notice;               // what to tell the user, if anything
};

// The notices (the version number goes in for %1).
QString newerNotice(int version);
QString olderReadOnlyNotice();
QString needsUpgradeText();

// Reads the file's version and acts on it: a newer file, or an older one that
// cannot be upgraded here, makes the connection read-only; an older one is
// upgraded when mayUpgrade and the file can be written. Throws KivError (70)
// for a file too old to be read as it is and that cannot be upgraded here.
Opening prepare(ProjectDatabase &db, bool mayUpgrade);

}  // namespace ProjectSchema
