/*
 * Lists the editor labels that tblTCA aliases may rename and builds their captions. all() is the
 * fixed table of key, control and design caption. controlFor maps a tblTCA key onto that table.
 * captions starts from the design captions and lets shown tblTCA rows replace them.
 */
#include "editor/editorlabels.h"

#include "store/sqlvalue.h"
#include "store/projectdatabase.h"

#include <QSqlQuery>

namespace EditorLabels {

const QList<EditorLabel> &all()
{
    // The table is built once, on the first call, and then shared. It holds seven fixed labels
    // followed by Kiv3..Kiv20, 25 entries in all.
    static const QList<EditorLabel> labels = [] {
        QList<EditorLabel> list{
            {QStringLiteral("lblKiv_Start"), QStringLiteral("lblKiv_Start"), QStringLiteral("Kiv_Start")},
            {QStringLiteral("lblKiv_End"), QStringLiteral("lblKiv_End"), QStringLiteral("Kiv_End")},
            {QStringLiteral("lblStart_Time"), QStringLiteral("lblStart_Time"), QStringLiteral("StartTime")},
            {QStringLiteral("lblEnd_Time"), QStringLiteral("lblEnd_Time"), QStringLiteral("EndTime")},
            {QStringLiteral("lblOwning_Panel"), QStringLiteral("lblOwning_Panel"), QStringLiteral("Panel")},
            {QStringLiteral("lblRemoved"), QStringLiteral("lblRemoved"), QStringLiteral("Removed")},
            {QStringLiteral("lblCompleted"), QStringLiteral("lblComplete"), QStringLiteral("Complete")},
        };
        for (int n = 3; n <= 20; ++n) {
            const QString key = QStringLiteral("lblKiv%1").arg(n);
            // Only these three fields have a lower-case control name, for example "lblkiv6" for
            // key "lblKiv6".
            const bool lowerCase = n == 6 || n == 7 || n == 16;
            list.append({key, lowerCase ? QStringLiteral("lblkiv%1").arg(n) : key, QStringLiteral("Kiv%1").arg(n)});
        }
        return list;
    }();
    return labels;
}

QString controlFor(const QString &key)
{
    for (const EditorLabel &label : all()) {
        // Keys match case-insensitively; the first match wins. An unknown key gives an empty
        // string, which captions() skips.
        if (label.key.compare(key, Qt::CaseInsensitive) == 0)
            return label.control;
    }
    return {};
}

QMap<QString, QString> captions(ProjectDatabase &db)
{
    QMap<QString, QString> result;
    // The map is filled with design captions first, so a label without a usable tblTCA row keeps
    // its design caption.
    for (const EditorLabel &label : all())
        result.insert(label.control, label.designCaption);
    QSqlQuery query = db.exec(QStringLiteral(
        "SELECT Kiv_Cardname, Display_name FROM tblTCA WHERE Showme <> 0 AND Display_name IS NOT NULL"
        " ORDER BY TCA_Order"));
    while (query.next()) {
        const QString control = controlFor(SqlValue::text(query.value(0)));
        if (!control.isEmpty())
            result.insert(control, SqlValue::text(query.value(1)));
    }
    return result;
}

}  // namespace EditorLabels
