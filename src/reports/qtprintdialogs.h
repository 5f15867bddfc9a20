#pragma once

#include "reports/printdialogs.h"

#include <functional>

class Dialogs;
class QPdfWriter;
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

// Writes a PDF file at path with what paint draws on the writer (at the
// given resolution, titled title); the file appears only when complete.
// Throws KivError when it cannot be written (70; 61 for a full disk) and
// when path is a project open in this process (75).
void writePdfFile(const QString &path, int resolution, const QString &title,
                  const std::function<void(QPdfWriter &writer)> &paint);

// Writes a report to a PDF file and returns its page count; throws KivError
// (70) when the file cannot be written.
int saveReportAsPdf(const Report &report, const QString &path);
