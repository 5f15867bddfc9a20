/*
 * Builds the request's board snapshot, then runs ReanalyseBoard over an adapter that refreshes and
 * retitles that snapshot instead of a window. The context's document gets the flip field and a
 * paused flip before the run. The result records whether the run regrouped.
 */
#include "cli/reanalysedboard.h"

#include "board/reanalyse.h"
#include "store/appcontext.h"

namespace {

// The snapshot as the board the re-analysis regroups.
class SnapshotBoard : public ReanalyseBoard::Board {
public:
    SnapshotBoard(AppContext &context, const BoardRequest &request, BoardSnapshot &snapshot)
        : m_context(context), m_request(request), m_snapshot(snapshot)
    {
    }
    bool refreshBoard() override
    {
        // Re-reads the cards for the request's date into the snapshot's outcome, sized to the
        // layout's panels and slots; success is always reported.
        m_snapshot.outcome = BoardRefresher(m_context).refresh(m_request.date, panelCount(),
                                                               m_snapshot.layout.geometry.slotCount());
        return true;
    }
    int panelCount() const override { return m_snapshot.layout.geometry.panelCount(); }
    void setHeading(int panel, const QString &heading) override
    {
        // Panels are numbered from 1; a panel outside the headings list is ignored.
        if (panel >= 1 && panel <= m_snapshot.layout.headings.size())
            m_snapshot.layout.headings[panel - 1] = heading;
    }

private:
    AppContext &m_context;
    const BoardRequest &m_request;
    BoardSnapshot &m_snapshot;
};

}  // namespace

ReanalysedBoard makeReanalysedBoard(AppContext &context, const BoardRequest &request, const QString &field)
{
    ReanalysedBoard board;
    board.snapshot = BoardSnapshotMaker(context).make(request);
    BoardSnapshot &snapshot = board.snapshot;

    BoardDocument &document = context.document;
    document.setFlipField(field);
    // Nobody waits at a command line.
    document.flipPaused = true;
    SnapshotBoard regrouped(context, request, snapshot);
    board.regrouped = ReanalyseBoard(context, regrouped).run() == ReanalyseBoard::Result::Regrouped;
    return board;
}
