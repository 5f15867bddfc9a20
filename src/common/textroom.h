#pragma once

#include <QFont>
#include <QString>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QWidget;

// How much room a control leaves for its text and how much its text needs,
// in pixels, measured in the control's own font and style. The card editor
// picks its font with these; DialogFit fits the dialogs' controls with them.
namespace TextRoom {

// The room each kind of box leaves for its text: a label's contents, a line
// edit's text area inside its frame and margins, a date or time picker's
// edit field beside its buttons.
int room(const QLabel &label);
int room(const QLineEdit &edit);
int room(const QDateTimeEdit &picker);

// The widest text a picker shows in its display format (the dates of one
// year, one per month, with two-digit days), measured in font.
QString widestText(const QDateTimeEdit &picker, const QFont &font);

// A caption as it is shown: "&&" is an ampersand, a single "&" marks the
// mnemonic and is not drawn.
QString shownCaption(const QString &caption);

// The width the control needs to show its whole text on one line at its
// present height: a label (every line of it), a check box or option button
// with its indicator, a push button with its frame, a line edit's or a
// picker's text inside its frame. 0 for a control without text of its own.
int neededWidth(const QWidget &control);

// The height a label needs to show its text, word-wrapped when it wraps, at
// the given width of the whole label.
int neededHeight(const QLabel &label, int width);

}  // namespace TextRoom
