#pragma once

#include "board/boardgeometry.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

struct OrgSettings;
struct PanelRecord;
class BoardDocument;
struct BoardMeasures;
struct ProjectSession;
struct ProjectSettings;
struct ReloadRequest;

// The colours the board is painted in, with the fallbacks for colours the
// project leaves empty.
struct BoardColours {
    QColor background = Qt::white;           // BackColour
    QColor panel = QColor(0x80, 0x80, 0x80);  // PanelColour
    QColor heading = Qt::white;              // PanellblColour
    QColor slotLine = QColor(0x40, 0x40, 0x40);  // SlotColour
    QColor titleShadow = QColor(0x80, 0x80, 0x80);

    static BoardColours fromSettings(const ProjectSettings &settings);
};

// Everything the board window shows apart from the cards: its geometry, the
// panel headings, the colours, the title and the window caption. Built when
// the board loads, from the project's settings and panels.
struct BoardLayout {
    static inline const QString SpareHeading = QStringLiteral("Spare");
    static inline const QString TimeBandedOperText = QStringLiteral(" Time Banded ");
    static inline const QString TitleFontFamily = QStringLiteral("Verdana");
    static constexpr double TitlePointSize = 26.25;

    BoardGeometry geometry;
    QStringList headings;  // [panel - 1]
    BoardColours colours;
    QString title;          // lblSystem and lblSystemShadow
    QString windowCaption;  // the board window's caption
    QString operText;       // " Time Banded " with time banding, else empty (the view's own text stands)
    bool timeBanding = false;
    bool showTimeScale = false;
    QString smallFontName;

    // Builds the layout from the project's settings (read by
    // OrgSettingsStore::load, with the session already holding the settings
    // in force and the document the user's view) and the one-off board size of reload mode.
    // viewText is the date part of the title (the displayed date, "Week 11",
    // the month's name ...); it is used only when the project uses dates.
    // Fails with error 3021 when tblPanel is empty outside reload mode.
    static BoardLayout build(const OrgSettings &settings, const ProjectSession &session, const BoardDocument &document,
                             const ReloadRequest &reload, const QString &viewText = {});

    // The panel headings: each panel takes the Display_name of its row, or
    // "Spare" when that is empty or when the table has no row for it.
    static QStringList headingsFor(const QList<PanelRecord> &panels, int panelCount);
    static QString titleFor(const QString &systemName, bool useDate, const QString &viewText);

    // Writes the board's geometry into its measures and panelsMax into the
    // settings in force.
    void applyTo(BoardMeasures &measures, ProjectSettings &settings) const { geometry.applyTo(measures, settings); }
};
