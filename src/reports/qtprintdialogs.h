#pragma once

#include "reports/pdffile.h"
#include "reports/printdialogs.h"

class Dialogs;
class QWidget;

// The real preview (QPrintPreviewDialog with a "Save as PDF" button that
// writes through QPdfWriter) and the real printer dialog. The preview is
// modeless and keeps its report while it is open.
class QtPrintDialogs : public PrintDialogs {
public:
    QtPrintDialogs(Dialogs &dialogs, QWidget *parent = nullptr) : m_dialogs(dialogs), m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void preview(std::shared_ptr<const Report> report) override;
    bool choosePrinter(QPrinter &printer, const QString &title) override;

private:
    Dialogs &m_dialogs;
    QWidget *m_parent;
};
