#pragma once

#include "common/dialogs.h"

#include <QList>
#include <deque>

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
class ScriptedDialogs : public Dialogs {
public:
    DialogAnswer message(const QString &title, const QString &text, MessageIcon icon,
                         MessageButtons buttons) override;
    std::optional<QString> openFile(const FileRequest &request) override;
    std::optional<QString> saveFile(const FileRequest &request) override;
    std::optional<quint32> chooseColour(const QString &title, quint32 initial) override;
    std::optional<QString> inputText(const QString &title, const QString &label, const QString &initial) override;
    void beep() override { ++beeps; }

    std::deque<DialogAnswer> answers;
    std::deque<std::optional<QString>> files;
    std::deque<std::optional<quint32>> colours;
    std::deque<std::optional<QString>> texts;

    QList<RecordedMessage> messages;
    QList<FileRequest> fileRequests;
    QStringList colourTitles;
    int beeps = 0;

    QStringList titles() const;
    const RecordedMessage &last() const { return messages.last(); }
    void clear();
};
