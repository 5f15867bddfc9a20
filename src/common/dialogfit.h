#pragma once

class QWidget;

// The dialogs keep the fixed places of their forms, drawn in twips for one
// font; in another font or style a caption can be wider than its place.
// fit() makes every caption of the controls placed by hand show whole:
//
// - a label, check box, option button, push button, read-only box or date
//   picker too narrow for its text is widened into the free room on its
//   right (up to the next control on its row, or the edge of its parent);
// - a label, check box, option button or picker that reaches over the
//   control on its right is ended before it;
// - a label (word-wrapped or of several lines) or a button too low for its
//   text grows down into the free room below it, then up into the room
//   above; a label that reaches over the control below it ends above it;
// - what still does not fit is set in a smaller size of its font, down to
//   SmallestShare of the size it had.
//
// Controls inside a Qt layout are left to the layout, hidden controls take
// no room. fit() runs again after every layout of the dialog and after a
// caption changes: each run starts from the fonts the controls had before
// the first.
namespace DialogFit {

constexpr double SmallestShare = 0.8;
constexpr double PointStep = 0.25;

void fit(QWidget *dialog);

}  // namespace DialogFit
