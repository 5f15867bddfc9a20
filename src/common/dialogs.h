#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Every message box and common dialog of the program goes through this
// interface. The program installs QtDialogs; tests install ScriptedDialogs,
// which records what was shown and answers from a queue.

enum class MessageIcon { None, Information, Warning, Critical, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class DialogAnswer { Ok, Cancel, Yes, No, Retry };

struct FileRequest {
    QString title;
    QString filter;     // "mdb Files (*.mdb) |*.mdb" style or Qt style
    QString directory;  // initial folder or file
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual DialogAnswer message(const QString &title, const QString &text,
                                 MessageIcon icon = MessageIcon::None,
                                 MessageButtons buttons = MessageButtons::Ok) = 0;

    // A file chosen for opening or saving; std::nullopt when the user cancelled.
    virtual std::optional<QString> openFile(const FileRequest &request) = 0;
    virtual std::optional<QString> saveFile(const FileRequest &request) = 0;

    // A colour as 0x00BBGGRR; std::nullopt when the user cancelled.
    virtual std::optional<quint32> chooseColour(const QString &title, quint32 initial) = 0;

    // A line of text typed by the user; std::nullopt when cancelled.
    virtual std::optional<QString> inputText(const QString &title, const QString &label,
                                             const QString &initial) = 0;

    // A password typed into a box that hides it; std::nullopt when
    // cancelled. Never written anywhere by the dialog.
    virtual std::optional<QString> inputPassword(const QString &title, const QString &label) = 0;

    virtual void beep() = 0;
};

// Multi-line message texts are joined with CR LF, as the program's messages
// always were.
inline QString joinLines(const QStringList &lines) { return lines.join(QStringLiteral("\r\n")); }
