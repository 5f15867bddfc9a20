#include "store/partialfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace {

const QString JournalSuffix = QStringLiteral("-journal");
constexpr qint64 StaleAfterSeconds = 60 * 60;

// The host name as it may stand in a file name: letters, digits and "_" only
// ("-" separates the parts of the name).
QString hostTag()
{
    static const QString tag = [] {
        QString host = QSysInfo::machineHostName();
        static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_]"));
        host.replace(other, QStringLiteral("_"));
        return host.isEmpty() ? QStringLiteral("host") : host;
    }();
    return tag;
}

const QRegularExpression &partialName()
{
    // Earlier versions named them <target>.<12 hex digits>.partial.
    static const QRegularExpression pattern(QStringLiteral(
        "\\.(?:kivcards-([A-Za-z0-9_]+)-(\\d+)-[0-9a-f]+|[0-9a-f]{12})\\.partial(?:-journal)?$"));
    return pattern;
}

bool processRunning(qint64 pid)
{
#ifdef Q_OS_UNIX
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
#else
    Q_UNUSED(pid);
    return true;  // only the age tells
#endif
}

}  // namespace

namespace PartialFiles {

QString nameBeside(const QString &target)
{
    return target
           + QStringLiteral(".kivcards-%1-%2-%3.partial")
                 .arg(hostTag(), QString::number(QCoreApplication::applicationPid()),
                      QUuid::createUuid().toString(QUuid::Id128).left(12));
}

void remove(const QString &partial)
{
    QFile::remove(partial);
    QFile::remove(partial + JournalSuffix);
}

bool isStale(const QString &fileName, const QDateTime &modified, const QDateTime &now)
{
    const QRegularExpressionMatch match = partialName().match(fileName);
    if (!match.hasMatch())
        return false;
    if (modified.secsTo(now) > StaleAfterSeconds)
        return true;
    // A process of another host cannot be asked after, nor one an earlier
    // version did not name: only the age tells.
    return match.captured(1) == hostTag() && !processRunning(match.captured(2).toLongLong());
}

int removeStale(const QString &folder)
{
    int removed = 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList candidates =
        QDir(folder).entryInfoList({QStringLiteral("*.partial"), QStringLiteral("*.partial-journal")},
                                   QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : candidates) {
        if (isStale(file.fileName(), file.lastModified().toUTC(), now) && QFile::remove(file.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

}  // namespace PartialFiles
