#include "board/boardsnapshot.h"

#include "board/periods.h"
#include "store/appcontext.h"
#include "store/orgsettings.h"
#include "store/projectopener.h"
#include "store/userview.h"

BoardSnapshot BoardSnapshotMaker::make(const BoardRequest &request)
{
    ProjectSession &session = m_context.session;
    BoardDocument &document = m_context.document;
    ProjectDatabase &db = m_context.db;
    ProjectFile::verify(db);

    session.userId = request.user;
    document.setDateView(DateView::Equal);
    if (!request.user.isEmpty()) {
        UserView::restoreOptions(m_context.settings, session.userId, document.options);
        UserView::restoreViewRow(db, session.userId, document);
    }
    if (request.periodView)
        document.setPeriodView(*request.periodView);
    if (request.dateView)
        document.setDateView(*request.dateView);
    const OrgSettings settings = OrgSettingsStore::loadInto(db, session.settings);

    BoardSnapshot snapshot;
    snapshot.date = request.date;
    snapshot.layout = BoardLayout::build(settings, session, document, ReloadRequest{},
                                         Periods::viewText(document.periodView(), request.date));
    snapshot.layout.applyTo(document.geometry, session.settings);
    snapshot.outcome = BoardRefresher(m_context).refresh(request.date, snapshot.layout.geometry.panelCount(),
                                                         snapshot.layout.geometry.slotCount());
    return snapshot;
}
