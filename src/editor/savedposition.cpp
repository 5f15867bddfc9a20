/*
 * Works out the Y_Coord a card save writes from the draft alone: unlike VerticalPosition::forSave,
 * the remembered click position lives in the draft's own newCardY field and the slot spacing comes
 * from the board measures passed in.
 */
#include "editor/savedposition.h"

#include "board/boardgeometry.h"
#include "board/verticalposition.h"
#include "editor/carddraft.h"
#include "store/boarddocument.h"
#include "store/projectsession.h"

namespace SavedPosition {

QVariant forSave(CardDraft &draft, const ProjectSettings &settings, const BoardMeasures &measures)
{
    if (draft.yCoordText == QStringLiteral("0"))
        draft.newCardY = settings.timeBanding
                             ? float(VerticalPosition::byStartTime(settings, measures.slotSpacing, draft.startTime))
                                           : float(VerticalPosition::FirstSlot);
    // A zero newCardY means no position was remembered, so cardY keeps the value it already has.
    if (draft.newCardY > 0)
        draft.cardY = roundHalfEven(draft.newCardY);

    QVariant yCoord;
    if (!draft.isNew()) {
        bool ok = false;
        const double stored = draft.yCoordText.toDouble(&ok);
        yCoord = ok ? QVariant(stored) : QVariant(QMetaType(QMetaType::Double));
    } else {
        yCoord = VerticalPosition::atLeastFirstSlot(draft.cardY, false);
    }
    draft.newCardY = 0;
    return yCoord;
}

}  // namespace SavedPosition
