/*
 * Puts a card's earlier column values into the editor's draft. It builds a database-style record
 * from each column's value before the change and reads it through CardRecord, so the values
 * convert exactly as they do on loading. The reference, version and was-markers stay untouched. A
 * column missing from the state still overwrites its draft field with what CardRecord and
 * storedDate make of an empty value; only Colour is kept when it is missing or NULL.
 */
#include "editor/cardrestore.h"

#include "editor/carddraft.h"
#include "editor/fieldrules.h"
#include "store/cardrecord.h"
#include "store/sqlvalue.h"

#include <QSqlField>
#include <QSqlRecord>

namespace CardRestore {

void applyEarlierState(CardDraft &draft, const QList<CardHistory::ColumnChange> &state)
{
    QSqlRecord row;
    for (const CardHistory::ColumnChange &column : state) {
        QSqlField field(column.column, column.before.metaType());
        field.setValue(column.before);
        row.append(field);
    }
    const CardRecord card = CardRecord::fromRecord(row);
    draft.owningPanel = SqlValue::text(row.value(QStringLiteral("Owning_Panel")));
    draft.completed = card.completed;
    draft.removed = card.removed;
    const FieldRules::StoredDate start = FieldRules::storedDate(row.value(QStringLiteral("Kiv_Start")));
    const FieldRules::StoredDate end = FieldRules::storedDate(row.value(QStringLiteral("Kiv_End")));
    draft.startDate = start.date;
    draft.endDate = end.date;
    draft.unreadableStart = start.unreadable;
    draft.unreadableEnd = end.unreadable;
    // Unlike loading, a missing time takes CardDraft::DefaultTime instead of keeping the draft's
    // current time.
    draft.startTime = card.startTime.isValid() ? card.startTime : CardDraft::DefaultTime;
    draft.endTime = card.endTime.isValid() ? card.endTime : CardDraft::DefaultTime;
    for (int n = 3; n <= 20; ++n)
        draft.text(n) = card.text(n);
    draft.memo = card.kivMemo;
    if (!row.value(QStringLiteral("Colour")).isNull())
        draft.colour = card.colour;
    draft.yCoordText = card.yCoordNull ? QString() : QString::number(card.yCoord);
}

}  // namespace CardRestore
