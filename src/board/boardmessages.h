#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <QTime>

// What the board has already said, so that the refresh timer does not say it
// again every tick: a reminder once per card and appointment time, a message
// about the board's layout once per date, view and settings (the board's
// load forgets them), and an Assist Mode "No" for the rest of the session.
class BoardMessageMemory {
public:
    // The board the layout messages are about: the displayed date and view.
    // A different board forgets what was said about the last one.
    void showing(const QString &boardKey);
    // True the first time this message is met for the board shown.
    bool firstLayoutMessage(const QString &title, const QString &text);
    // True the first time the reminder for this card and time is met.
    bool firstReminder(qint64 ref, const QDate &date, const QTime &time);
    // After the settings changed (the board's load): say everything again.
    void forgetLayout();

    bool assistModeDeclined() const { return m_assistDeclined; }
    void declineAssistMode() { m_assistDeclined = true; }

private:
    QString m_boardKey;
    QSet<QString> m_layoutSaid;
    QSet<QString> m_reminded;
    bool m_assistDeclined = false;
};
