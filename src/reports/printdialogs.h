#pragma once

#include <QString>

#include <memory>

class QPrinter;
struct Report;

// The preview and printer dialogs of the reports and of the board print, so
// that tests can render straight to files. The program installs
// QtPrintDialogs.
class PrintDialogs {
public:
    virtual ~PrintDialogs() = default;

    // Shows a report in the preview window, from which it can be printed, its
    // page set up, or saved as a PDF file.
    virtual void preview(std::shared_ptr<const Report> report) = 0;

    // The printer dialog titled title; false when the user cancelled.
    virtual bool choosePrinter(QPrinter &printer, const QString &title) = 0;
};
