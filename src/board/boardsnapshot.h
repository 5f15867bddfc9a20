#pragma once

#include "board/boardlayout.h"
#include "board/boardrefresh.h"

#include <QDate>
#include <QString>

#include <optional>

struct AppContext;

// Which board to show: the date, and whose view.
struct BoardRequest {
    QDate date;
    QString user;                       // empty: no user's stored view
    std::optional<QString> periodView;  // a PeriodView code; overrides the user's
    std::optional<QString> dateView;    // a DateView operator; overrides the user's
};

// The board of a project as the board window would show it.
struct BoardSnapshot {
    QDate date;
    BoardLayout layout;
    RefreshOutcome outcome;
};

// Builds a board the way the board window's Load and RefreshBoard do (the
// project check, the user's options and view row, the organisation settings,
// the layout, then the selection and placement of the cards), without the
// Load's writes: no backup, no compaction, no entry in tblUsers. Messages go
// to the context's dialogs. Throws KivError for a file that is not a project.
class BoardSnapshotMaker {
public:
    explicit BoardSnapshotMaker(AppContext &context) : m_context(context) {}

    BoardSnapshot make(const BoardRequest &request);
    // Only the layout, from the project's settings, put in force for the
    // session (the panels a card may be filed in ...): what a command needs
    // before it saves a card without a board.
    BoardLayout layOut(const QString &periodText = {});

private:
    AppContext &m_context;
};
