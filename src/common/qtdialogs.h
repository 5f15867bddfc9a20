#pragma once

#include "common/dialogs.h"

#include <QList>

#include <functional>

class QWidget;

// The real dialogs: QMessageBox, QFileDialog, QColorDialog, QInputDialog.
//
// No window may show while the program holds a project's write transaction
// (every other user's save would wait on the box). Each condition given to
// refuseWhile() is asked before a window opens; while one holds, the request
// fails with a KivError (DialogCancelled) instead of showing anything, which
// unwinds and rolls back the write that asked.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    using WriteOpen = std::function<bool()>;
    void refuseWhile(WriteOpen writeOpen) { m_writeChecks.push_back(std::move(writeOpen)); }

    static inline const QString InsideWriteText =
        QStringLiteral("A window was asked for while the project was being written; nothing was changed.");

    DialogAnswer message(const QString &title, const QString &text, MessageIcon icon,
                         MessageButtons buttons) override;
    std::optional<QString> openFile(const FileRequest &request) override;
    std::optional<QString> saveFile(const FileRequest &request) override;
    std::optional<quint32> chooseColour(const QString &title, quint32 initial) override;
    std::optional<QString> inputText(const QString &title, const QString &label,
                                     const QString &initial) override;
    std::optional<QString> inputPassword(const QString &title, const QString &label) override;
    void beep() override;

    // "mdb Files (*.mdb) |*.mdb" (description|pattern pairs) to Qt's ";;" form.
    static QString toQtFilter(const QString &filter);

private:
    // Throws when a write transaction is open; what names the window.
    void refuseInsideWrite(const QString &what) const;

    QWidget *m_parent;
    QList<WriteOpen> m_writeChecks;
};
