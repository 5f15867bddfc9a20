#include "editor/savedposition.h"

#include "board/boardgeometry.h"
#include "board/verticalposition.h"
#include "editor/carddraft.h"
#include "store/programstate.h"

namespace SavedPosition {

QVariant forSave(CardDraft &draft, ProgramState &state)
{
    if (draft.yCoordText == QStringLiteral("0"))
        state.newCardY = state.timeBanding ? float(VerticalPosition::byStartTime(state, draft.startTime))
                                           : float(VerticalPosition::FirstSlot);
    if (state.newCardY > 0)
        draft.cardY = roundHalfEven(state.newCardY);

    QVariant yCoord;
    if (!draft.isNew()) {
        bool ok = false;
        const double stored = draft.yCoordText.toDouble(&ok);
        yCoord = ok ? QVariant(stored) : QVariant(QMetaType(QMetaType::Double));
    } else {
        yCoord = VerticalPosition::atLeastFirstSlot(draft.cardY, false);
    }
    state.newCardY = 0;
    return yCoord;
}

}  // namespace SavedPosition
