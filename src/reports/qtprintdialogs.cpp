/*
 * Provides the Qt dialogs behind PrintDialogs. preview opens a non-blocking preview window. Its
 * pages are rendered from the shared report whenever the window asks for them, and a toolbar
 * action saves the report as PDF. choosePrinter runs a blocking printer dialog.
 */
#include "reports/qtprintdialogs.h"

#include "common/dialogs.h"
#include "common/kiverror.h"
#include "reports/reportrenderer.h"

#include <QApplication>
#include <QAction>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

void QtPrintDialogs::preview(std::shared_ptr<const Report> report)
{
    // The printer is created on the heap because the dialog outlives this call; it is deleted when
    // the dialog is destroyed, and the dialog deletes itself on close.
    auto *printer = new QPrinter(QPrinter::HighResolution);
    // The page size stays the printer's default; the rest of the layout comes from the report
    // design.
    printer->setPageLayout(ReportRenderer::pageLayout(report->design, printer->pageLayout().pageSize()));
    // Over a modal window (the card editor prints its card) the preview
    // belongs to that window and is modal in its turn, so it takes the
    // clicks and closes while the window stays open beneath it.
    QWidget *modal = QApplication::activeModalWidget();
    auto *dialog = new QPrintPreviewDialog(printer, modal ? modal : m_parent);
    if (modal)
        dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setObjectName(QStringLiteral("rptPreview"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(report->design.caption);
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    // The shared pointer keeps the report alive as long as the dialog's connections; each paint
    // request renders the report anew.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [report](QPrinter *target) {
        ReportRenderer renderer(*report);
        renderer.print(*target);
    });

    // When the preview has no toolbar, no Save as PDF action is added.
    if (QToolBar *toolbar = dialog->findChild<QToolBar *>()) {
        toolbar->addSeparator();
        QAction *savePdf = toolbar->addAction(QStringLiteral("Save as PDF"));
        savePdf->setObjectName(QStringLiteral("actSavePdf"));
        savePdf->setToolTip(QStringLiteral("Save as PDF"));
        // The action runs after preview() returns, so it keeps a pointer to the dialogs object
        // rather than to this.
        Dialogs *dialogs = &m_dialogs;
        QObject::connect(savePdf, &QAction::triggered, dialog, [dialogs, report] {
            const auto path = dialogs->saveFile(
                {QStringLiteral("Save as PDF"), QStringLiteral("PDF Files (*.pdf)|*.pdf"), QString()});
            if (!path)
                return;
            // Only KivError is shown to the user; any other exception passes on.
            try {
                saveReportAsPdf(*report, *path);
            } catch (const KivError &error) {
                dialogs->message(QStringLiteral("Save as PDF"), error.description());
            }
        });
    }
    dialog->show();
}

bool QtPrintDialogs::choosePrinter(QPrinter &printer, const QString &title)
{
    QPrintDialog dialog(&printer, m_parent);
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted;
}
