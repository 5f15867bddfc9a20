#pragma once

#include "board/cardselection.h"

#include <QDate>
#include <QString>

struct AppContext;
class ProjectDatabase;

// What the displayed cards need, and what the next board load will build.
struct SlotsNeeded {
    int slotsPerPanel = 0;  // slots per panel to build (at most MaxSlots)
    int wanted = 0;   // slots the cards need (may exceed MaxSlots)
    int panels = 0;

    bool capped() const { return wanted > slotsPerPanel; }
};

// CalcSlotsNeeded: after a refresh ran out of slots, works out how many slots
// and panels the displayed cards need, says so, and asks the next board load
// (through the user's "Reload", "Slots_num" and "Panels_num") to build them.
class SlotCalculation {
public:
    // More panels than this (or fewer than one) ask for the 50-panel board.
    static constexpr int LargestPlainPanel = 32;
    static constexpr int ManyPanels = 50;

    explicit SlotCalculation(AppContext &context);

    // Does nothing while slotsSaved is set. Errors are said under "Get Panels
    // calculation" and end the calculation. Returns true when it ran through.
    bool run(const QDate &displayed);

    // The numbers alone, from the project (throws KivError, among them for an
    // empty result).
    static SlotsNeeded compute(ProjectDatabase &db, const CardSelection &selection,
                               const ProjectSettings &settings);

    // The queries of the calculation.
    static BoundSql slotsQuery(const CardSelection &selection);
    static BoundSql panelsQuery(const CardSelection &selection);

    static QString requirementText(const QDate &displayed, const SlotsNeeded &needed);
    static inline const QString RequirementTitle = QStringLiteral("More Panels or Slots Required");
    static inline const QString CapTitle = QStringLiteral("Ooooooerrrrrr Slots calc");
    static inline const QString ErrorTitle = QStringLiteral("Get Panels calculation");
    // When the cards need more slots than a panel can have (instead of the
    // requirement, whose numbers the settings could not take).
    static QString capText(const QDate &displayed, const SlotsNeeded &needed);

private:
    AppContext &m_context;
};
