/*
 * Measures, in a control's own font and style, the pixel width its text area offers and the width
 * or height its text needs. Line edits and date or time pickers are measured by building the style
 * option Qt would paint them with and asking the style for the contents rectangle; labels are
 * measured from their contents rectangle and font metrics. neededWidth dispatches on the control's
 * class and, for pickers and line edits, takes the room functions' result from the control's width
 * to find the space spent around the text.
 */
#include "common/textroom.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace TextRoom {

namespace {

// QLineEdit keeps this many pixels free on each side of its text.
constexpr int LineEditSideMargin = 2;
// 2^20 pixels, the side used for a rectangle that should not limit the text it measures.
constexpr int Unbounded = 1 << 20;

// Follows how a line edit lays out its text: the style's contents rectangle for a sunken frame of
// the default width (or none), less the text margins and the fixed side margins. E.g. a 100-pixel
// contents rectangle with zero text margins leaves 100 - 0 - 0 - 2 * 2 = 96 pixels.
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

int advance(const QWidget &control, const QString &text)
{
    return control.fontMetrics().horizontalAdvance(text);
}

// A label's text block: every line, wrapped at width when the label wraps.
QRect labelText(const QLabel &label, int width)
{
    // Measured from the top left: a centred block in a large rectangle may
    // come out a pixel larger from rounding.
    const int flags = int(Qt::AlignLeft | Qt::AlignTop) | (label.wordWrap() ? int(Qt::TextWordWrap) : 0);
    // A non-wrapping label gets the unbounded width, so no line is broken and the widest line sets
    // the block's width; a wrapping label is broken at the given width.
    return label.fontMetrics().boundingRect(QRect(0, 0, label.wordWrap() ? width : Unbounded, Unbounded), flags,
                                            label.text());
}

// What a label spends around its text: its frame and margins.
QSize labelChrome(const QLabel &label)
{
    const QMargins frame = label.contentsMargins();
    // E.g. contents margins of 1 on every side and margin() 3 give 1 + 1 + 2 * 3 = 8 pixels in
    // each direction.
    return {frame.left() + frame.right() + 2 * label.margin(), frame.top() + frame.bottom() + 2 * label.margin()};
}

int pushButtonChrome(const QPushButton &button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    const QStyle *style = button.style();
    int chrome = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button)
                 + style->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
    // A default or auto-default button also reserves the default-indicator width on both sides.
    if (button.isDefault() || button.autoDefault())
        chrome += 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, &button);
    return chrome;
}

}  // namespace

int room(const QLabel &label)
{
    // The contents rectangle already leaves out the frame; margin() is taken off both sides on top
    // of it.
    return label.contentsRect().width() - 2 * label.margin();
}

int room(const QLineEdit &edit)
{
    // The line edit's whole rectangle is measured with its own frame setting and text margins.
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
        // Without a calendar the picker is measured as a spin box, whose edit field is what
        // remains beside the up and down buttons.
        field = style->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, &picker);
    }
    // The picker's own text box fills the field without a frame.
    return lineRoom(style, picker, QRect(QPoint(), field.size()), false, {});
}

QString widestText(const QDateTimeEdit &picker, const QFont &font)
{
    const QFontMetrics metrics(font);
    QString widest;
    // Starts at -1 so the first month's text is taken even if it measures 0 pixels.
    int widestWidth = -1;
    for (int month = 1; month <= 12; ++month) {
        // Day 28 exists in every month and has two digits, and the hour and minute have two digits
        // each, so the twelve texts differ by month; on a tie the earlier month is kept, since
        // only a strictly wider text replaces it.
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

QString shownCaption(const QString &caption)
{
    QString shown;
    shown.reserve(caption.size());
    // A "&" followed by another character is dropped and that character kept, so "&&" yields "&"
    // and "&Save" yields "Save"; a "&" at the very end is kept.
    for (int i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption.at(i);
    }
    return shown;
}

int neededWidth(const QWidget &control)
{
    if (const auto *label = qobject_cast<const QLabel *>(&control)) {
        if (label->text().isEmpty())
            return 0;
        // Measured unwrapped, so a word-wrapping label reports the width its longest line needs on
        // one line, plus its frame and margins.
        return labelText(*label, Unbounded).width() + labelChrome(*label).width();
    }
    if (qobject_cast<const QCheckBox *>(&control) || qobject_cast<const QRadioButton *>(&control)) {
        // The style's own measure: the indicator, the spacing, the text and
        // its margins.
        const auto &button = static_cast<const QAbstractButton &>(control);
        return button.text().isEmpty() ? 0 : button.sizeHint().width();
    }
    if (const auto *button = qobject_cast<const QPushButton *>(&control)) {
        if (button->text().isEmpty())
            return 0;
        // E.g. the caption "&Print" measures "Print" in the button's font, plus frame, button
        // margin and any default indicator.
        return pushButtonChrome(*button) + advance(*button, shownCaption(button->text()));
    }
    if (const auto *picker = qobject_cast<const QDateTimeEdit *>(&control))
        return picker->width() - room(*picker) + advance(*picker, widestText(*picker, picker->font()));
    if (const auto *edit = qobject_cast<const QLineEdit *>(&control)) {
        if (edit->text().isEmpty())
            return 0;
        // The same chrome rule as the picker, but an empty edit needs 0 and the present text, not
        // a widest one, is measured.
        return edit->width() - room(*edit) + advance(*edit, edit->text());
    }
    return 0;
}

int neededHeight(const QLabel &label, int width)
{
    const QSize chrome = labelChrome(label);
    // The wrapping width is at least 1, so a label narrower than its chrome still measures. E.g.
    // width 200 with 8 pixels of chrome wraps the text at 192 and adds 8 to the block's height.
    return labelText(label, std::max(1, width - chrome.width())).height() + chrome.height();
}

}  // namespace TextRoom
