#pragma once

#include "common/dialogs.h"

#include <QList>

// Dialogs for the command line, where nobody can answer: every message is
// kept for the command's output, a message box takes its default button
// (Ok, Yes, or Cancel where the choice is Retry), and file, colour and text
// requests are cancelled.
class CollectingDialogs : public Dialogs {
public:
    struct Message {
        QString title;
        QString text;
        MessageIcon icon = MessageIcon::None;
    };

    DialogAnswer message(const QString &title, const QString &text, MessageIcon icon,
                         MessageButtons buttons) override;
    std::optional<QString> openFile(const FileRequest &) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileRequest &) override { return std::nullopt; }
    std::optional<quint32> chooseColour(const QString &, quint32) override { return std::nullopt; }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> inputPassword(const QString &, const QString &) override { return std::nullopt; }
    void beep() override {}

    const QList<Message> &messages() const { return m_messages; }

private:
    QList<Message> m_messages;
};
