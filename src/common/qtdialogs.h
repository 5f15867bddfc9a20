#pragma once

#include "common/dialogs.h"

class QWidget;

// The real dialogs: QMessageBox, QFileDialog, QColorDialog, QInputDialog.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    DialogAnswer message(const QString &title, const QString &text, MessageIcon icon,
                         MessageButtons buttons) override;
    std::optional<QString> openFile(const FileRequest &request) override;
    std::optional<QString> saveFile(const FileRequest &request) override;
    std::optional<quint32> chooseColour(const QString &title, quint32 initial) override;
    std::optional<QString> inputText(const QString &title, const QString &label,
                                     const QString &initial) override;
    void beep() override;

    // "mdb Files (*.mdb) |*.mdb" (description|pattern pairs) to Qt's ";;" form.
    static QString toQtFilter(const QString &filter);

private:
    QWidget *m_parent;
};
