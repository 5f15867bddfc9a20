/*
 * Turns twip geometry into pixels and sets a dialog's font to the 8-point size its layouts assume.
 */
#include "common/dialogtwips.h"

#include <QFont>
#include <QWidget>

namespace DialogTwips {

int toPixels(const QWidget *widget, int twips)
{
    // Vertical values use the X DPI too; 150 twips at 96 DPI give 10 pixels.
    return qRound(twips * widget->logicalDpiX() / 1440.0);
}

QRect rect(const QWidget *widget, int left, int top, int width, int height)
{
    return {toPixels(widget, left), toPixels(widget, top), toPixels(widget, width), toPixels(widget, height)};
}

void useLayoutFont(QWidget *dialog)
{
    QFont font = dialog->font();
    font.setPointSize(8);
    dialog->setFont(font);
}

}  // namespace DialogTwips
