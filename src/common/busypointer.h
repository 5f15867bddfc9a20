#pragma once

#include <QCursor>
#include <QGuiApplication>
#include <QCoreApplication>

// The hourglass for as long as it lives: a command that reads or writes many
// cards, or copies a file, puts it up while it works. Without a GUI
// application (the command line, tests without one) it does nothing.
class BusyPointer {
public:
    BusyPointer()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_set = true;
        }
    }
    ~BusyPointer()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

private:
    bool m_set = false;
};
