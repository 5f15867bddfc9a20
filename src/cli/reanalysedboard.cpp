#include "cli/reanalysedboard.h"

#include "board/reanalyse.h"
#include "store/appcontext.h"

ReanalysedBoard makeReanalysedBoard(AppContext &context, const BoardRequest &request, const QString &field)
{
    ReanalysedBoard board;
    board.snapshot = BoardSnapshotMaker(context).make(request);
    BoardSnapshot &snapshot = board.snapshot;

    BoardDocument &document = context.document;
    document.setFlipField(field);
    // Nobody waits at a command line.
    document.flipPaused = true;
    ReanalyseBoard::Hooks hooks;
    hooks.refreshBoard = [&] {
        snapshot.outcome = BoardRefresher(context).refresh(request.date, snapshot.layout.geometry.panelCount(),
                                                           snapshot.layout.geometry.slotCount());
        return true;
    };
    hooks.panelCount = [&] { return snapshot.layout.geometry.panelCount(); };
    hooks.setHeading = [&](int panel, const QString &heading) {
        if (panel >= 1 && panel <= snapshot.layout.headings.size())
            snapshot.layout.headings[panel - 1] = heading;
    };
    board.regrouped = ReanalyseBoard(context, hooks).run() == ReanalyseBoard::Result::Regrouped;
    return board;
}
