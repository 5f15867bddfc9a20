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
        CardLock::release(context.db, context.state.userId, today);
    });
    if (!released)
        return outcome;
    outcome.closed = true;
    context.state.openCardRef = 0;
    if (context.state.refreshAfterEdit) {
        outcome.refreshBoard = true;
        context.state.refreshAfterEdit = false;
    }
    return outcome;
}

}  // namespace CardExit
