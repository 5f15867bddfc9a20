#pragma once

#include "common/dialogs.h"

#include <QList>
#include <deque>
#include <functional>

class ProjectDatabase;

struct RecordedMessage {
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

// Dialogs for tests: records every message and request, and answers from
// queues. With an empty queue a message box answers its first button (Ok or
// Yes or Retry), a file dialog is cancelled, a colour or text request is
// cancelled.
//
// Nothing may be shown while the program holds the project's write lock: a
// message, question or file dialog shown while a watched connection has a
// write transaction open fails the running test (and is kept in
// shownInsideWrite).
class ScriptedDialogs : public Dialogs {
public:
    DialogAnswer message(const QString &title, const QString &text, MessageIcon icon,
                         MessageButtons buttons) override;
    std::optional<QString> openFile(const FileRequest &request) override;
    std::optional<QString> saveFile(const FileRequest &request) override;
    std::optional<quint32> chooseColour(const QString &title, quint32 initial) override;
    std::optional<QString> inputText(const QString &title, const QString &label, const QString &initial) override;
    std::optional<QString> inputPassword(const QString &title, const QString &label) override;
    void beep() override { ++beeps; }

    std::deque<DialogAnswer> answers;
    std::deque<std::optional<QString>> files;
    std::deque<std::optional<quint32>> colours;
    std::deque<std::optional<QString>> texts;

    // Runs while a message box is "shown", before it is answered: what
    // another user or a timer does meanwhile.
    std::function<void(const RecordedMessage &)> whileShown;

    QList<RecordedMessage> messages;
    QList<FileRequest> fileRequests;
    QStringList colourTitles;
    int beeps = 0;

    // The connection whose write transactions are checked (the test
    // project's own is watched from the start).
    void watch(const ProjectDatabase &db) { m_watched.append(&db); }
    void unwatch(const ProjectDatabase &db) { m_watched.removeAll(&db); }
    QStringList shownInsideWrite;

    QStringList titles() const;
    const RecordedMessage &last() const { return messages.last(); }
    void clear();

protected:
    // Fails the running test when a watched connection is inside a write
    // transaction; what names what was shown.
    void checkNoWriteOpen(const QString &what);

private:
    QList<const ProjectDatabase *> m_watched;
};
