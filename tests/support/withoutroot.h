#pragma once

#include <QFile>
#include <QString>

#include <sys/types.h>
#include <unistd.h>

// File permissions do not bind root: while one of these lives, a test run as
// root works as the unprivileged user "nobody" (effective ids only, so the
// test gets root back afterwards). Outside root it does nothing. Folders the
// test uses must be open to others (see openToOthers).
class WithoutRoot {
public:
    static constexpr uid_t Nobody = 65534;

    WithoutRoot()
    {
        if (::geteuid() != 0)
            return;
        m_dropped = ::setegid(Nobody) == 0 && ::seteuid(Nobody) == 0;
    }
    ~WithoutRoot() { restore(); }
    WithoutRoot(const WithoutRoot &) = delete;
    WithoutRoot &operator=(const WithoutRoot &) = delete;

    void restore()
    {
        if (!m_dropped)
            return;
        [[maybe_unused]] const int user = ::seteuid(0);
        [[maybe_unused]] const int group = ::setegid(0);
        m_dropped = false;
    }

    // Lets other users into (and read) a folder or file of the test.
    static bool openToOthers(const QString &path, bool writable)
    {
        QFile::Permissions permissions = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::ExeOwner
                                       | QFile::ExeGroup | QFile::ExeOther;
        if (writable)
            permissions |= QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        return QFile::setPermissions(path, permissions);
    }

private:
    bool m_dropped = false;
};
