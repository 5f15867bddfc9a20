#pragma once

#include <QRect>

class QWidget;

// Dialog geometry is given in twips (1/1440 inch), as the program's layouts
// are; these turn it into the widget's pixels.
namespace DialogTwips {
int toPixels(const QWidget *widget, int twips);
QRect rect(const QWidget *widget, int left, int top, int width, int height);
// The layouts in twips were drawn for an 8-point font; a dialog laid out
// with them uses that size, so its captions fit their places.
void useLayoutFont(QWidget *dialog);
}  // namespace DialogTwips
