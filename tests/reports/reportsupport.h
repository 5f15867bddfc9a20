#pragma once

// What the report tests share: print dialogs that render straight into PDF
// files, and reading a PDF back (text, words with their places, page count)
// through poppler's command-line tools.

#include "reports/printdialogs.h"
#include "reports/qtprintdialogs.h"
#include "reports/reportrenderer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <memory>

// Previews become PDF files in a folder of their own; the printer dialog
// answers from a queue (accepted when it runs dry) and prints into a PDF file.
class FilePrintDialogs : public PrintDialogs {
public:
    void preview(std::shared_ptr<const Report> report) override
    {
        reports.append(report);
        const QString path = m_dir.filePath(QStringLiteral("preview%1.pdf").arg(reports.size()));
        saveReportAsPdf(*report, path);
        previews.append(path);
    }

    bool choosePrinter(QPrinter &printer, const QString &title) override
    {
        printerTitles << title;
        const bool accept = printerAnswers.empty() ? true : printerAnswers.front();
        if (!printerAnswers.empty())
            printerAnswers.pop_front();
        if (!accept)
            return false;
        const QString path = m_dir.filePath(QStringLiteral("printed%1.pdf").arg(printed.size() + 1));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printed.append(path);
        return true;
    }

    QList<std::shared_ptr<const Report>> reports;
    QStringList previews;
    QStringList printed;
    QStringList printerTitles;
    std::deque<bool> printerAnswers;

private:
    QTemporaryDir m_dir;
};

namespace Pdf {

inline QString tool(const char *name)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty())
        qFatal("%s (poppler-utils) is needed to read the PDF files back; scripts/setup-deps.sh installs it", name);
    return path;
}

inline QString run(const char *name, const QStringList &arguments)
{
    QProcess process;
    process.start(tool(name), arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of a PDF laid out as on the page.
inline QString text(const QString &path, int page = 0)
{
    QStringList arguments{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return run("pdftotext", arguments << path << QStringLiteral("-"));
}

inline int pageCount(const QString &path)
{
    const QString info = run("pdfinfo", {path});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The page size in points, as pdfinfo reports it.
inline QSizeF pageSize(const QString &path)
{
    const QString info = run("pdfinfo", {path});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

// A page of a PDF as poppler draws it (clipping and all), in grey.
inline QImage pageImage(const QString &path, int page, int dotsPerInch)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    run("pdftoppm", {QStringLiteral("-gray"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
                     QString::number(dotsPerInch), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                     QString::number(page), path, stem});
    return QImage(stem + QStringLiteral(".pgm"));
}

struct Word {
    QString text;
    int page = 0;  // 1-based
    QRectF box;    // points from the page's top-left
};

// Every word with its box (pdftotext -bbox).
inline QList<Word> words(const QString &path)
{
    const QString html = run("pdftotext", {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                            path, QStringLiteral("-")});
    QList<Word> found;
    int page = 0;
    static const QRegularExpression pattern(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    auto it = pattern.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = match.captured(5);
        text.replace(QLatin1String("&amp;"), QLatin1String("&")).replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"));
        found.append({text,
                      page,
                      QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                             QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()))});
    }
    return found;
}

// The first word with that text (on that page, when given).
inline std::optional<Word> word(const QList<Word> &all, const QString &text, int page = 0)
{
    for (const Word &w : all)
        if (w.text == text && (page == 0 || w.page == page))
            return w;
    return std::nullopt;
}

}  // namespace Pdf

// Twips on a sheet with the designs' half-inch margins, to points.
inline double sheetPoints(int twips, int margin = 720) { return (twips + margin) / 20.0; }
