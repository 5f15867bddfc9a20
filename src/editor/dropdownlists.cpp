/*
 * Backs the editor's drop-down fields in two parts. FieldLists turns a field number or a column
 * name into control and column names, and reads from the project database which fields have a list
 * and which values a list offers. DropDownRules decides, without touching any widget, what a combo
 * box does with its text when the focus moves on or leaves. Every column name that goes into SQL
 * text passes checkedColumn first.
 */
#include "editor/dropdownlists.h"

#include "common/kiverror.h"
#include "store/sqlvalue.h"
#include "store/projectdatabase.h"
#include "store/schema.h"

#include <QSqlQuery>

namespace FieldLists {

QString checkedColumn(const QString &column)
{
    // The prefix is matched case-insensitively. The schema's own spelling is returned, so
    // "TBLKIVCARDS.kiv9 " gives "Kiv9".
    static const QString prefix = QStringLiteral("tblKivCards.");
    QString bare = column.trimmed();
    if (bare.startsWith(prefix, Qt::CaseInsensitive))
        bare = bare.mid(prefix.size());
    for (const QString &known : Schema::cardTextColumns()) {
        if (known.compare(bare, Qt::CaseInsensitive) == 0)
            return known;
    }
    // Names that are not in Schema::cardTextColumns() throw here instead of being spliced into
    // statement text by values() or FastCreate.
    throw KivError(ErrorNumber::ColumnMissing,
                   QStringLiteral("'%1' is not a free-text field of tblKivCards.").arg(column),
                   QStringLiteral("KivCards"));
}

QStringList values(ProjectDatabase &db, const QString &column, bool ignorePanel1, int limit)
{
    const QString name = checkedColumn(column);
    QString sql = QStringLiteral("SELECT %1 AS reqdinfo, count(%1) AS Noofrecs FROM tblKivCards"
                                 " WHERE %1 IS NOT NULL AND %1 <> ''")
                      .arg(name);
    if (ignorePanel1)
        sql += QStringLiteral(" AND Owning_Panel > 1");
    // Rows are sorted by the dialect's case-insensitive form and then by the raw value, so values
    // that differ only in case still come in a fixed order. The limit is a bound parameter.
    sql += QStringLiteral(" GROUP BY %1 ORDER BY %2, %1 LIMIT ?").arg(name, db.dialect().orderNoCase(name));

    QStringList list;
    QSqlQuery query = db.exec(sql, {limit});
    while (query.next())
        list << query.value(0).toString();
    return list;
}

std::array<bool, 18> flags(ProjectDatabase &db)
{
    std::array<bool, 18> result{};
    QSqlQuery query = db.exec(QStringLiteral("SELECT Kiv_Cardname FROM tblTCA WHERE Combome <> 0"));
    while (query.next()) {
        // mid(3) drops the first three characters of Kiv_Cardname. A name that is not a card text
        // column gives index -1 and sets no flag.
        const QString column = SqlValue::text(query.value(0)).mid(3);
        const int index = Schema::cardTextColumns().indexOf(column);
        if (index >= 0)
            result.at(size_t(index)) = true;
    }
    return result;
}

QString controlName(int field) { return QStringLiteral("txtKiv%1").arg(field); }

QString qualifiedColumn(int field) { return QStringLiteral("tblKivCards.Kiv%1").arg(field); }

// For example, field 9 gives "txtKiv10", and field 20 or above gives "txtMemo".
QString nextControl(int field) { return field >= 20 ? QStringLiteral("txtMemo") : controlName(field + 1); }

}  // namespace FieldLists

namespace DropDownRules {

namespace {

Leave cut(const QString &text, const QString &title)
{
    Leave leave;
    leave.text = text;
    // Only text longer than the limit is cut and gets a notice; text exactly at the limit passes
    // unchanged.
    if (text.length() > Schema::CardTextMaxLength) {
        leave.notice = Notice{title, TooLongText};
        leave.text = text.left(Schema::CardTextMaxLength);
    }
    return leave;
}

}  // namespace

QString validateTitle(Box box)
{
    return box == Box::Top ? QStringLiteral("Drop Down Validation") : QStringLiteral("Drop Down Validate");
}

bool beepsOnKey(const QString &textBefore) { return textBefore.length() >= Schema::CardTextMaxLength; }

Leave validate(Box box, const QString &text)
{
    Leave leave = cut(text, validateTitle(box));
    // With a notice, only cboBase keeps the focus; cboTop lets the move happen.
    leave.keepFocus = box == Box::Base && leave.notice.has_value();
    leave.copyBack = false;  // the loss of the focus that follows does that
    return leave;
}

Leave lostFocus(Box box, const QString &text)
{
    Leave leave = cut(text, ErrorTitle);
    // Only cboTop with cut text skips the copy back and stays open. Every other case keeps
    // copyBack true, so the text, cut or not, goes into the field.
    if (box == Box::Top && leave.notice) {
        leave.keepFocus = true;
        leave.copyBack = false;
    }
    return leave;
}

}  // namespace DropDownRules
