#pragma once

#include <QString>

#include <functional>

class QPdfWriter;
struct Report;

// Writes a PDF file at path with what paint draws on the writer (at the
// given resolution, titled title); the file appears only when complete.
// Throws KivError when it cannot be written (70; 61 for a full disk) and
// when path is a project open in this process (75).
void writePdfFile(const QString &path, int resolution, const QString &title,
                  const std::function<void(QPdfWriter &writer)> &paint);

// Writes a report to a PDF file and returns its page count; throws KivError
// (70) when the file cannot be written.
int saveReportAsPdf(const Report &report, const QString &path);
