#pragma once

#include <QDate>
#include <QString>

// The project every benchmark works on: 1,000,000 cards over ten years on 50
// panels, generated once into the build folder's bench cache (or the file
// named by KIVCARDS_BENCH_PROJECT) and reused while it is there.
struct BenchProject {
    static constexpr int Cards = 1'000'000;
    static constexpr int Panels = 50;
    static constexpr int Days = 3650;
    static constexpr quint64 Seed = 20080315;
    // A fixed last day, so that every run measures the same days; a Sunday,
    // so that the busiest week is a whole one.
    static QDate lastDay() { return QDate(2025, 6, 29); }

    QString path;
    QDate busyDay;         // the day with the most cards on the board
    int busyDayCards = 0;
    QDate weekStart, weekEnd;  // Monday to Sunday around busyDay

    // Generates the project on first use (and says so on stderr).
    static const BenchProject &get();
    // The same project with its word index built (once, in place, said on
    // stderr), as every project is once the program has searched it: what
    // writes cost is measured with the index's triggers present.
    static const QString &indexedPath();
};
