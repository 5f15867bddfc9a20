#include "editor/editortext.h"

#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOption>

namespace EditorText {

namespace {

// QLineEdit keeps this many pixels free on each side of its text.
constexpr int LineEditSideMargin = 2;

int lineRoom(const QStyle *style, const QWidget &widget, const QRect &rect, bool frame, const QMargins &margins)
{
    QStyleOptionFrame option;
    option.initFrom(&widget);
    option.rect = rect;
    option.lineWidth = frame ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &widget) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = style->subElementRect(QStyle::SE_LineEditContents, &option, &widget);
    return contents.width() - margins.left() - margins.right() - 2 * LineEditSideMargin;
}

}  // namespace

QString preferredFamily(const QStringList &installedFamilies)
{
    static const QStringList narrowFirst{
        QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial Narrow"),
        QStringLiteral("DejaVu Sans Condensed"),  QStringLiteral("Liberation Sans"),
        QStringLiteral("Arial"),
    };
    for (const QString &family : narrowFirst) {
        if (installedFamilies.contains(family, Qt::CaseInsensitive))
            return family;
    }
    return {};
}

int room(const QLabel &label)
{
    return label.contentsRect().width() - 2 * label.margin();
}

int room(const QLineEdit &edit)
{
    return lineRoom(edit.style(), edit, edit.rect(), edit.hasFrame(), edit.textMargins());
}

int room(const QDateTimeEdit &picker)
{
    const QStyle *style = picker.style();
    QRect field;
    if (picker.calendarPopup()) {
        // A picker with a calendar is drawn as an editable combo box.
        QStyleOptionComboBox option;
        option.initFrom(&picker);
        option.rect = picker.rect();
        option.editable = true;
        option.frame = picker.hasFrame();
        option.subControls = QStyle::SC_ComboBoxFrame | QStyle::SC_ComboBoxEditField | QStyle::SC_ComboBoxArrow;
        field = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &picker);
    } else {
        QStyleOptionSpinBox option;
        option.initFrom(&picker);
        option.rect = picker.rect();
        option.frame = picker.hasFrame();
        option.buttonSymbols = picker.buttonSymbols();
        option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp
                           | QStyle::SC_SpinBoxDown;
        field = style->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, &picker);
    }
    // The picker's own text box fills the field without a frame.
    return lineRoom(style, picker, QRect(QPoint(), field.size()), false, {});
}

QString widestText(const QDateTimeEdit &picker, const QFont &font)
{
    const QFontMetrics metrics(font);
    QString widest;
    int widestWidth = -1;
    for (int month = 1; month <= 12; ++month) {
        const QDateTime moment(QDate(2088, month, 28), QTime(23, 58));
        const QString text = picker.locale().toString(moment, picker.displayFormat());
        const int width = metrics.horizontalAdvance(text);
        if (width > widestWidth) {
            widest = text;
            widestWidth = width;
        }
    }
    return widest;
}

bool fits(const QFont &font, const QString &text, int width)
{
    return QFontMetrics(font).horizontalAdvance(text) <= width;
}

}  // namespace EditorText
