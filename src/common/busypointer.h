#pragma once

#include <QApplication>
#include <QCoreApplication>

// The hourglass for as long as it lives: a command that reads or writes many
// cards, or copies a file, puts it up while it works. Without a widget
// application (the command line, tests without one) it does nothing.
class BusyPointer {
public:
    BusyPointer()
    {
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_set = true;
        }
    }
    ~BusyPointer()
    {
        if (m_set)
            QApplication::restoreOverrideCursor();
    }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

private:
    bool m_set = false;
};
