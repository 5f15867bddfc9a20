#include "common/dialogfit.h"

#include "common/textroom.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace DialogFit {

namespace {

// Pixels kept free between a widened control and its neighbour or its
// parent's edge.
constexpr int Gap = 2;
const char *const FontProperty = "dialogFitPointSize";

bool inLayout(const QLayout *layout, const QWidget *widget)
{
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget || inLayout(item->layout(), widget))
            return true;
    }
    return false;
}

// A part of a compound control (a combo box's list, a picker's text box, a
// tab bar's scroll buttons) belongs to that control, not to the dialog.
bool isPart(const QWidget *widget, const QWidget *dialog)
{
    if (widget->objectName().startsWith(QLatin1String("qt_")))
        return true;
    for (const QWidget *up = widget->parentWidget(); up && up != dialog; up = up->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox *>(up) || qobject_cast<const QComboBox *>(up)
            || qobject_cast<const QAbstractItemView *>(up) || qobject_cast<const QTabBar *>(up)
            || qobject_cast<const QCalendarWidget *>(up))
            return true;
    }
    return false;
}

bool placedByHand(const QWidget *widget, const QWidget *dialog)
{
    return !widget->isWindow() && !isPart(widget, dialog) && widget->parentWidget()
           && !inLayout(widget->parentWidget()->layout(), widget);
}

bool hasCaption(const QWidget *widget)
{
    if (qobject_cast<const QLabel *>(widget) || qobject_cast<const QAbstractButton *>(widget)
        || qobject_cast<const QDateTimeEdit *>(widget))
        return true;
    const auto *edit = qobject_cast<const QLineEdit *>(widget);
    return edit && edit->isReadOnly();
}

// The area a control may take in its parent: a page of a tab or stacked
// widget is as large as the stack, whether or not it is the page shown.
QRect parentArea(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (const auto *stack = qobject_cast<const QStackedWidget *>(parent ? parent->parentWidget() : nullptr))
        return QRect(QPoint(), stack->contentsRect().size());
    return parent ? parent->contentsRect() : QRect();
}

QList<QWidget *> neighbours(const QWidget *widget)
{
    QList<QWidget *> found;
    if (!widget->parentWidget())
        return found;
    for (QObject *child : widget->parentWidget()->children()) {
        auto *sibling = qobject_cast<QWidget *>(child);
        if (sibling && sibling != widget && !sibling->isWindow() && !sibling->isHidden())
            found << sibling;
    }
    return found;
}

// Whether two controls stand on one row: they share more than half the
// height of the lower of them (a control that only touches the edge of a
// tall label stands below it, not beside it).
bool sameRow(const QRect &own, const QRect &other)
{
    const int shared = std::min(own.bottom(), other.bottom()) - std::max(own.top(), other.top()) + 1;
    return 2 * shared > std::min(own.height(), other.height());
}

// The right edge the control may reach: before the nearest control right of
// its left edge on its row, or its parent's edge.
int rightLimit(const QWidget *widget)
{
    const QRect own = widget->geometry();
    int limit = parentArea(widget).right() + 1 - Gap;
    for (const QWidget *sibling : neighbours(widget)) {
        const QRect other = sibling->geometry();
        if (sameRow(own, other) && other.left() > own.left())
            limit = std::min(limit, other.left() - Gap);
    }
    return limit;
}

// The top and bottom edges the control may reach: below the nearest control
// above it and above the nearest control below it that share its columns,
// or its parent's edges.
std::pair<int, int> verticalLimits(const QWidget *widget)
{
    const QRect own = widget->geometry();
    const QRect area = parentArea(widget);
    int top = area.top() + Gap;
    int bottom = area.bottom() + 1 - Gap;
    for (const QWidget *sibling : neighbours(widget)) {
        const QRect other = sibling->geometry();
        const bool sameColumn = other.left() <= own.right() && other.right() >= own.left();
        if (!sameColumn)
            continue;
        if (other.top() > own.top())
            bottom = std::min(bottom, other.top() - Gap);
        else if (other.bottom() < own.bottom())
            top = std::max(top, other.bottom() + 1 + Gap);
    }
    return {top, bottom};
}

bool wraps(const QWidget *widget)
{
    const auto *label = qobject_cast<const QLabel *>(widget);
    return label && label->wordWrap();
}

// The height the control's text needs: a label's lines, one line of a
// button's caption; a box or picker is as high as its style makes it.
int neededHeight(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return TextRoom::neededHeight(*label, label->width());
    if (qobject_cast<const QAbstractButton *>(widget))
        return widget->fontMetrics().height();
    return 0;
}

bool fits(const QWidget *widget)
{
    return (wraps(widget) || TextRoom::neededWidth(*widget) <= widget->width())
           && neededHeight(widget) <= widget->height();
}

// The size the control's font had before any fit, put back for a new start.
double originalPointSize(QWidget *widget)
{
    const QVariant kept = widget->property(FontProperty);
    if (kept.isValid()) {
        QFont font = widget->font();
        font.setPointSizeF(kept.toDouble());
        widget->setFont(font);
        return kept.toDouble();
    }
    return widget->font().pointSizeF();
}

void shrinkUntilItFits(QWidget *widget, double original)
{
    if (original <= 0)
        return;  // a font sized in pixels is left as it is
    QFont font = widget->font();
    for (double size = original - PointStep; !fits(widget) && size >= original * SmallestShare - 1e-9;
         size -= PointStep) {
        widget->setProperty(FontProperty, original);
        font.setPointSizeF(size);
        widget->setFont(font);
    }
}

// A control that may be narrower than it was drawn: one that reaches over
// its neighbour is ended before it. A push button or a box keeps its width.
bool mayNarrow(const QWidget *widget)
{
    return qobject_cast<const QLabel *>(widget) || qobject_cast<const QCheckBox *>(widget)
           || qobject_cast<const QRadioButton *>(widget) || qobject_cast<const QDateTimeEdit *>(widget);
}

// A control too low for its text grows down into the free room below it,
// then up into the room above; a label or check box that reaches over the
// control below it ends above it.
void fitHeight(QWidget *widget)
{
    const int needed = neededHeight(widget);
    const QRect own = widget->geometry();
    const auto [top, bottom] = verticalLimits(widget);
    const int wantedBottom = own.top() + std::max(needed, own.height());
    const int newBottom = mayNarrow(widget) ? std::max(own.top() + 1, std::min(bottom, wantedBottom))
                                            : std::max(own.bottom() + 1, std::min(bottom, wantedBottom));
    const int newTop = std::min(own.top(), std::max(top, newBottom - needed));
    if (newTop != own.top() || newBottom != own.bottom() + 1)
        widget->setGeometry(own.left(), newTop, own.width(), newBottom - newTop);
}

void fitWidth(QWidget *widget)
{
    const int needed = wraps(widget) ? 0 : TextRoom::neededWidth(*widget);
    const QRect own = widget->geometry();
    const int room = std::max(1, rightLimit(widget) - own.left());
    const int width = mayNarrow(widget) ? std::min(std::max(own.width(), needed), room)
                                        : std::max(own.width(), std::min(needed, room));
    if (width != own.width())
        widget->resize(width, own.height());
}

}  // namespace

void fit(QWidget *dialog)
{
    if (!dialog)
        return;
    for (QWidget *widget : dialog->findChildren<QWidget *>()) {
        if (!hasCaption(widget) || !placedByHand(widget, dialog))
            continue;
        if (TextRoom::neededWidth(*widget) == 0)
            continue;  // no text of its own
        const double original = originalPointSize(widget);
        fitWidth(widget);
        fitHeight(widget);
        shrinkUntilItFits(widget, original);
    }
}

}  // namespace DialogFit
