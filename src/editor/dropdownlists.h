#pragma once

#include "common/notice.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class ProjectDatabase;

// The drop-down lists of the free-text fields Kiv3..Kiv20: which fields have
// one (tblTCA.Combome), the values a list offers, and how the two combo boxes
// of the editor (cboTop for Kiv3..Kiv12, cboBase for Kiv13..Kiv20) treat an
// over-long value. The two boxes differ on purpose: see validate() and
// lostFocus().
namespace FieldLists {

constexpr int ListLimit = 100;

// The bare column ("Kiv9") of a card text column given bare or qualified
// ("tblKivCards.Kiv9"); fails with error 0x80040E10 for anything else, so
// only known column names ever reach the SQL.
QString checkedColumn(const QString &column);

// The distinct non-empty values of the column over all cards of the project
// (removed and completed ones too, any date), in alphabetical order, at most
// limit of them; cards of panel 1 left out when ignorePanel1 is on.
QStringList values(ProjectDatabase &db, const QString &column, bool ignorePanel1, int limit = ListLimit);

// The eighteen "has a list" flags, Kiv3 first, from the tblTCA rows whose
// Combome is set.
std::array<bool, 18> flags(ProjectDatabase &db);

// "txtKiv9" and "tblKivCards.Kiv9" for field 9.
QString controlName(int field);
QString qualifiedColumn(int field);

// The control the focus moves to after an entry is chosen in field's list:
// the next field, and the memo after Kiv20.
QString nextControl(int field);

}  // namespace FieldLists

namespace DropDownRules {

enum class Box { Top, Base };  // cboTop, cboBase

inline const QString TooLongText =
    QStringLiteral("The length of this field must not exceed 30 characters and will be trimmed");
inline const QString ErrorTitle = QStringLiteral("Drop Down Error");

// "Drop Down Validation" for cboTop, "Drop Down Validate" for cboBase.
QString validateTitle(Box box);

// A key typed into a box whose text already has 30 characters or more
// beeps; the key is still taken.
bool beepsOnKey(const QString &textBefore);

struct Leave {
    std::optional<Notice> notice;
    QString text;           // the box's text afterwards (cut to 30 when longer)
    bool keepFocus = false; // the focus stays in (or comes back to) the box
    bool copyBack = true;   // hide the box and copy its text into the field
    bool operator==(const Leave &) const = default;
};

// The focus is about to move to a control that asks for validation: an
// over-long text is cut with a message; cboBase then keeps the focus (the
// move is cancelled), cboTop lets it go.
Leave validate(Box box, const QString &text);

// The box has lost the focus: cboTop with an over-long text says "Drop Down
// Error", cuts it and takes the focus back, staying open; cboBase says the
// same and cuts it, but lets the focus go. Otherwise the text goes back into
// the field.
Leave lostFocus(Box box, const QString &text);

}  // namespace DropDownRules
