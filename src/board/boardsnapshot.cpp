#include "board/boardsnapshot.h"

#include "board/periods.h"
#include "store/appcontext.h"
#include "store/orgsettings.h"
#include "store/projectopener.h"
#include "store/userview.h"

BoardSnapshot BoardSnapshotMaker::make(const BoardRequest &request)
{
    ProgramState &state = m_context.state;
    ProjectDatabase &db = m_context.db;
    ProjectFile::verify(db);

    state.userId = request.user;
    state.dateView = DateView::Equal;
    if (!request.user.isEmpty()) {
        UserView::restoreOptions(m_context.settings, state);
        UserView::restoreViewRow(db, state);
    }
    if (request.periodView)
        state.periodView = *request.periodView;
    if (request.dateView)
        state.dateView = *request.dateView;
    const OrgSettings settings = OrgSettingsStore::loadInto(db, state);

    BoardSnapshot snapshot;
    snapshot.date = request.date;
    snapshot.layout = BoardLayout::build(settings, state, ReloadRequest{}, Periods::viewText(state.periodView, request.date));
    snapshot.layout.applyTo(state);
    snapshot.outcome = BoardRefresher(m_context).refresh(request.date, snapshot.layout.geometry.panelCount(),
                                                         snapshot.layout.geometry.slotCount());
    return snapshot;
}
