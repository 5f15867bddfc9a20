#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A small, nearly full disk for the tests of what a full disk does: a
// tmpfs of the given size (64 KB unless said) mounted on folder for the
// object's lifetime. Only root may mount one; elsewhere mounted() is false
// and the test skips.
class SmallDisk {
public:
    explicit SmallDisk(const QString &folder, int kilobytes = 64) : m_folder(folder)
    {
        m_mounted = QProcess::execute(QStringLiteral("mount"),
                                      {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                       QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), folder})
                    == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_folder});
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};
