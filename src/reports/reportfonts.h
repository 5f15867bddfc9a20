#pragma once

#include <QFont>
#include <QString>

// The reports are set in Arial; where it is not installed, in a sans serif
// with Arial's metrics (Liberation Sans), else the system's sans serif.
namespace ReportFonts {

QString family();

// A font for painting in twips: its pixel size is the point size in twips
// (1 pt = 20 twips), so text scales with the painter's transform.
QFont twipFont(double pointSize, bool bold = false);

}  // namespace ReportFonts
