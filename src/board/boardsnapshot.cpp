/*
 * Builds a board snapshot for one request. It checks the project, sets the session's user and the
 * document's date and period views from the user's stored options and the request's overrides, and
 * computes the layout from the organisation settings. A BoardRefresher then selects and places the
 * cards into the layout's panel and slot counts. layOut also works alone: it loads the settings
 * and applies the layout's geometry to the document and the session.
 */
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
    // The date view is reset to Equal before the user's stored view row may replace it, and the
    // request's dateView overrides both. Without a user and without an override, Equal stays.
    document.setDateView(DateView::Equal);
    if (!request.user.isEmpty()) {
        UserView::restoreOptions(m_context.settings, session.userId, document.options);
        UserView::restoreViewRow(db, session.userId, document);
    }
    if (request.periodView)
        document.setPeriodView(*request.periodView);
    if (request.dateView)
        document.setDateView(*request.dateView);
    BoardSnapshot snapshot;
    snapshot.date = request.date;
    // The layout has to come before the refresh, which takes its panel and slot counts from this
    // geometry.
    snapshot.layout = layOut(Periods::viewText(document.periodView(), request.date));
    snapshot.outcome = BoardRefresher(m_context).refresh(request.date, snapshot.layout.geometry.panelCount(),
                                                         snapshot.layout.geometry.slotCount());
    return snapshot;
}

BoardLayout BoardSnapshotMaker::layOut(const QString &periodText)
{
    ProjectSession &session = m_context.session;
    BoardDocument &document = m_context.document;
    const OrgSettings settings = OrgSettingsStore::loadInto(m_context.db, session.settings);
    BoardLayout layout = BoardLayout::build(settings, session, document, ReloadRequest{}, periodText);
    layout.applyTo(document.geometry, session.settings);
    return layout;
}
