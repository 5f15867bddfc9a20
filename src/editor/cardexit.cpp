/*
 * Releases the user's card lock when the editor is left unsaved. Only a successful release closes
 * the editor, and it hands over any pending board redraw just once.
 */
#include "editor/cardexit.h"

#include "common/errorreport.h"
#include "store/appcontext.h"
#include "store/cardlock.h"

namespace CardExit {

ExitOutcome run(AppContext &context, const QDate &today)
{
    ExitOutcome outcome;
    const bool released = ErrorReport(context).guard(Operation, [&] {
        context.db.ensureOpen();
        CardLock::release(context.db, context.session.userId, today);
    });
    if (!released)
        return outcome;
    outcome.closed = true;
    if (context.document.refreshAfterEdit) {
        outcome.refreshBoard = true;
        // Cleared so that a later exit does not redraw the board again.
        context.document.refreshAfterEdit = false;
    }
    return outcome;
}

}  // namespace CardExit
