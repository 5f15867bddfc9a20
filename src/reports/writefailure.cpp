/*
 * Turns a failed file write into a KivError. A write reported as a resource error, or one on a
 * volume with little room left, becomes DiskFull with a make-room message; anything else becomes
 * PermissionDenied with the file's own error text.
 */
#include "reports/writefailure.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

// A write that failed on a volume with less room than this is taken for a
// full disk.
constexpr qint64 NearlyFull = 64 * 1024;

bool diskIsFull(const QString &path, const QFileDevice &file)
{
    if (file.error() == QFileDevice::ResourceError)
        return true;
    // The volume is that of the file's folder. An invalid volume never counts as full.
    const QStorageInfo volume(QFileInfo(path).absolutePath());
    return volume.isValid() && volume.bytesAvailable() < NearlyFull;
}

}  // namespace

KivError writeFailure(const QString &path, const QFileDevice &file, const QString &lead)
{
    // The path is shown in native separators in either message.
    const QString name = QDir::toNativeSeparators(path);
    if (diskIsFull(path, file))
        return KivError(ErrorNumber::DiskFull,
                        QStringLiteral("%1 %2: the disk is full. Nothing has been written; make room and try again.")
                            .arg(lead, name),
                        QStringLiteral("KivCards"));
    return KivError(ErrorNumber::PermissionDenied, QStringLiteral("%1 %2: %3").arg(lead, name, file.errorString()),
                    QStringLiteral("KivCards"));
}
