/*
 * Builds the rights options and the three caption-and-box rows once for the account dialogs. Each
 * subclass then sets their text, visibility and tab order. placeAccountControls lays them out from
 * a given top, in twips.
 */
#include "users/useraccountdialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {
constexpr int RowHeight = 400;
constexpr int CaptionDrop = 50;  // a caption sits a little lower than its box
}  // namespace

UserAccountDialog::UserAccountDialog(AppContext &context, const QString &name, const QString &caption,
                                     int widthTwips, int heightTwips, const QString &pass1Caption,
                                     const QString &pass2Caption, QWidget *parent)
    : UserDialog(context, name, caption, widthTwips, heightTwips, parent)
{
    // Both options share the frame as parent, so Qt's default auto-exclusivity makes them one
    // radio group.
    m_optFullUser = addOption(QStringLiteral("optFullUser"), QStringLiteral("Full User"));
    m_optReadOnly = addOption(QStringLiteral("optReadOnly"), QStringLiteral("Read Only"));
    m_lblLogin = addLabel(QStringLiteral("lblLogin"), QStringLiteral("Login ID"));
    m_txtLogin = addBox(QStringLiteral("txtLogin"), false);
    m_lblPass1 = addLabel(QStringLiteral("lblPass1"), pass1Caption);
    m_txtPass1 = addBox(QStringLiteral("txtPass1"), true);
    m_lblPass2 = addLabel(QStringLiteral("lblPass2"), pass2Caption);
    m_txtPass2 = addBox(QStringLiteral("txtPass2"), true);
}

void UserAccountDialog::placeAccountControls(int top)
{
    // With a width of 4965, half is 2482: Full User spans 200..2382 and Read Only spans
    // 2482..4464.
    const int half = widthTwips() / 2;
    place(m_optFullUser, 200, top, half - 300, 300);
    place(m_optReadOnly, half, top, half - 500, 300);
    const QList<QPair<QLabel *, QLineEdit *>> rows{
        {m_lblLogin, m_txtLogin}, {m_lblPass1, m_txtPass1}, {m_lblPass2, m_txtPass2}};
    int rowTop = top;
    for (const auto &[label, box] : rows) {
        // The first row starts one RowHeight below the options. A top of 800 puts the boxes at
        // 1200, 1600 and 2000 and their captions at 1250, 1650 and 2050.
        rowTop += RowHeight;
        place(label, 200, rowTop + CaptionDrop, 1600, 300);
        place(box, 1900, rowTop, 1800, 300);
    }
}
