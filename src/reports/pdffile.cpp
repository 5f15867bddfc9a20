/*
 * Writes PDF files through QSaveFile. The path is checked, the file opened, the caller's callback
 * paints on a QPdfWriter, and the file is committed. saveReportAsPdf renders a report through it
 * at 1200 dpi and returns the page count.
 */
#include "reports/pdffile.h"

#include "common/kiverror.h"
#include "reports/reportrenderer.h"
#include "reports/writefailure.h"
#include "store/outputtarget.h"

#include <QPdfWriter>
#include <QSaveFile>

void writePdfFile(const QString &path, int resolution, const QString &title,
                  const std::function<void(QPdfWriter &writer)> &paint)
{
    // Written under a temporary name and renamed when complete, so a failed
    // write leaves no half-written file behind.
    OutputTarget::check(path);
    QSaveFile file(path);
    const auto cannotWrite = [&file, &path] { return writeFailure(path, file, QStringLiteral("Can't create the file")); };
    if (!file.open(QIODevice::WriteOnly))
        throw cannotWrite();
    {
        // The writer lives in its own scope, so it is destroyed before commit() puts the file in
        // place.
        QPdfWriter writer(&file);
        writer.setResolution(resolution);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("KivCards"));
        paint(writer);
    }
    if (!file.commit())
        throw cannotWrite();
}

int saveReportAsPdf(const Report &report, const QString &path)
{
    int pages = 0;
    // An exception from the renderer leaves the save file uncommitted and pages unreturned.
    writePdfFile(path, 1200, report.design.caption,
                 [&report, &pages](QPdfWriter &writer) { pages = ReportRenderer(report).print(writer); });
    return pages;
}
