#pragma once

#include "store/orgsettings.h"

#include <QList>
#include <QString>
#include <QVariant>

class Dialogs;
class ProjectDatabase;
struct ProjectSettings;

// The card column each card button shows as its caption (cardDispField),
// chosen by the project's card heading (cardDispHeading) over the field
// aliases of tblTCA.
namespace CardHeading {

inline const QString AsEntered = QStringLiteral("As Entered");
inline const QString FallbackColumn = QStringLiteral("Kiv3");

struct Choice {
    QString column;        // the card column to show
    bool matched = false;  // false: the heading named no field, column is Kiv3
};

// The last alias whose Kiv_Cardname is "lbl" + heading or whose display name
// is the heading wins; "As Entered" shows Kiv_Ref. A heading that names no
// card column falls back to Kiv3.
Choice choose(const QList<FieldAlias> &aliases, const QString &heading);
// The index of the alias choose() takes the heading to name, or -1.
int matchingAlias(const QList<FieldAlias> &aliases, const QString &heading);

// "I suspect you have changed your titles ..." for the heading.
QString mismatchText(const QString &heading);
inline const QString MismatchTitle = QStringLiteral("Card Display Heading Error");

// Reads tblTCA in stored order, sets settings.cardDispField and, when the
// heading names no field, says so (Kiv3 is used meanwhile).
QString apply(ProjectDatabase &db, ProjectSettings &settings, Dialogs &dialogs);

// How a column's stored value reads as a caption.
enum class CaptionKind { Text, Date, YesNo };
CaptionKind captionKind(const QString &column);
// The caption for a stored value: dates in the system's short format,
// yes/no as "True"/"False", other values as stored; Null gives "".
QString captionText(CaptionKind kind, const QVariant &value);

}  // namespace CardHeading
