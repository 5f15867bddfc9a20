#pragma once

#include <QDate>
#include <QString>

// What a generated project should hold.
struct GeneratorOptions {
    int cards = 0;
    int panels = 50;                        // 1..ProjectGenerator::MaxPanels
    int days = 3650;                        // the cards start on the last `days` days up to lastDay
    quint64 seed = 1;                       // the same seed (and options) give the same project
    QDate lastDay = QDate::currentDate();
    QString userId = QStringLiteral("planner");
};

// What was written, so callers (benchmarks, tests) can find the busy days.
struct GeneratedProject {
    int cards = 0;
    int panels = 0;
    int panelsNum = 0;      // the panel-size option written to tblOrg
    int slotsPerPanel = 0;  // Slots_Number of every panel
    QDate firstDay, lastDay;
    QDate busiestDay;       // the day with the most cards on the board (not removed)
    int busiestDayCards = 0;
};

// Makes a large, realistic project file: named panels, aliases for the card
// fields, and cards whose number per day grows over the years towards
// lastDay, busier on working days than at weekends, with names, jobs,
// addresses and telephone numbers (some with quotes, percent signs and
// accented letters), colours, quarter-hour times, sticky positions, and a few
// completed and removed cards. One transaction and one prepared statement:
// a million cards take seconds, not minutes.
class ProjectGenerator {
public:
    static constexpr int MaxPanels = 50;
    static constexpr int MinSlots = 30;

    explicit ProjectGenerator(GeneratorOptions options);

    // Creates the project at path (a file that exists is refused with a
    // KivError, as for any new project) and fills it. A failure part way
    // removes the half-made file.
    GeneratedProject generate(const QString &path) const;

    // The panel-size option (20, 32, 40 or 50) that holds the given number
    // of panels.
    static int panelsNumFor(int panels);

private:
    GeneratorOptions m_options;
};
