#include "store/dailybackup.h"

#include "common/kiverror.h"
#include "store/partialfiles.h"
#include "store/projectdatabase.h"
#include "store/projectfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cstdlib>

qint32 julianDate(const QDate &date)
{
    // Integer arithmetic throughout; C++ division rounds toward zero.
    const qint64 d = date.day();
    const qint64 m = date.month();
    const qint64 y = date.year();
    const qint64 g = y > 1585 ? 1 : 0;
    const qint64 s = m > 9 ? 1 : (m < 9 ? -1 : 0);
    const qint64 jd = 367 * y - (7 * (y + (m + 9) / 12)) / 4
                    - g * ((3 * ((y + s * (std::llabs(m - 9) / 7)) / 100 + 1)) / 4) + (275 * m) / 9 + d + 1721027
                    + 2 * g;
    return static_cast<qint32>(jd);
}

QString BackupPlan::backupFileName(const QString &projectPath, const QDate &date)
{
    // The project's file name less its extension (".mdb").
    const QString fileName = QFileInfo(projectPath).fileName();
    const QString name = fileName.size() > 4 ? fileName.chopped(4) : QString();
    const QString weekday = QLocale::c().dayName(date.dayOfWeek(), QLocale::LongFormat);
    return QStringLiteral("%1_%2_%3.mdb").arg(name, weekday, QString::number(julianDate(date)));
}

BackupPlan BackupPlan::forProject(const QString &projectPath, const QDate &today)
{
    BackupPlan plan;
    const QFileInfo project(projectPath);
    plan.folder = project.absolutePath();
    plan.insideAutoBackup = QFileInfo(plan.folder).fileName() == FolderName;
    plan.backupFolder = QDir(plan.folder).filePath(FolderName);
    const QDir backups(plan.backupFolder);
    plan.backupPath = backups.filePath(backupFileName(projectPath, today));
    for (int week = 1; week <= 4; ++week)
        plan.olderCopies << backups.filePath(backupFileName(projectPath, today.addDays(-7 * week)));
    return plan;
}

bool DailyBackup::makeBackup(const QDate &today, const std::function<bool()> &keepGoing)
{
    const BackupPlan plan = BackupPlan::forProject(m_db.path(), today);
    if (plan.insideAutoBackup)
        return false;
    if (!QDir().mkpath(plan.backupFolder))
        throw KivError(ErrorNumber::PermissionDenied,
                       QStringLiteral("Permission denied: the folder %1 cannot be created").arg(plan.backupFolder),
                       QStringLiteral("KivCards"));
    if (QFileInfo::exists(plan.backupPath))
        return false;

    // A copy of the live database, written under a private name and
    // renamed into place only when complete, so that no half-written copy
    // ever carries the day's name.
    const std::optional<QString> partial = ProjectFiles(m_db).writeCopyBeside(plan.backupPath, keepGoing);
    if (!partial)
        return false;
    if (!QFile::rename(*partial, plan.backupPath)) {
        PartialFiles::remove(*partial);
        // Another user opening the same project made the day's copy meanwhile.
        if (QFileInfo::exists(plan.backupPath))
            return false;
        throw KivError(ErrorNumber::PermissionDenied,
                       QStringLiteral("Permission denied: the backup %1 cannot be written").arg(plan.backupPath),
                       QStringLiteral("KivCards"));
    }

    for (const QString &older : plan.olderCopies) {
        if (QFileInfo::exists(older))
            QFile::remove(older);
    }
    return true;
}

bool DailyBackup::worthCompacting(qint64 freePages, qint64 pages)
{
    return pages > 0 && freePages * 100 >= pages * MinFreeShare;
}

bool DailyBackup::worthCompacting()
{
    return worthCompacting(m_db.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong(),
                           m_db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong());
}

bool DailyBackup::compact(const std::function<bool()> &keepGoing)
{
    // In place, inside one transaction: when it cannot finish (another user
    // holds the file, the disk is full) the project is left exactly as it was.
    try {
        return ProjectFiles(m_db).compact(CompactBusyTimeoutMs, keepGoing).status == CompactOutcome::Status::Compacted;
    } catch (const KivError &) {
        m_db.replace();
        return false;
    }
}
