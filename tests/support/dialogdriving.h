#pragma once

#include <QLatin1String>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Driving a dialog as a person does: find its boxes and buttons by object
// name and type into a box key by key.

inline QLineEdit *box(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLineEdit *>(QLatin1String(name));
}

inline QPushButton *button(QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

// Types text key by key; characters beyond ASCII arrive as key events
// carrying their text, as a keyboard layout sends them.
inline void typeInto(QLineEdit *edit, const QString &text)
{
    edit->clear();
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
