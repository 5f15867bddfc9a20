/*
 * Builds the range controls a card-range dialog shares: the All/Selected choice, the panel box,
 * the From and To pickers, a progress bar and OK/Cancel buttons, and reads them into a CardRange.
 * The panel box, the pickers and any added control are enabled only while Selected is checked. An
 * event filter on the To picker emits toDateLeft, deferred, when focus moves on to another control
 * of the dialog. warnWhenToBeforeFrom ties that signal to the date check. showProgress,
 * setProgress and hideProgress bracket a long run, holding m_busy from the first call to the last.
 */
#include "tools/cardrangeform.h"

#include "common/notice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFocusEvent>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QDateEdit *datePicker(QWidget *parent, const QString &name, const QDate &date)
{
    auto *picker = new QDateEdit(date, parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return picker;
}

}  // namespace

// Parented to the dialog, so the form and every widget it creates are deleted with it.
CardRangeForm::CardRangeForm(QDialog &dialog, const QString &frameName, const QString &panelBoxName,
                             const QStringList &panelHeadings, const QDate &date)
    : QObject(&dialog), m_dialog(dialog)
{
    frame = new QGroupBox(&dialog);
    frame->setObjectName(frameName);
    allCards = new QRadioButton(QStringLiteral("All KivCards"), frame);
    allCards->setObjectName(QStringLiteral("optAllRecs"));
    selected = new QRadioButton(QStringLiteral("Selected KivCards"), frame);
    selected->setObjectName(QStringLiteral("optSelection"));
    auto *options = new QVBoxLayout(frame);
    options->addWidget(allCards);
    options->addWidget(selected);
    allCards->setChecked(true);

    panels = new QComboBox(&dialog);
    panels->setObjectName(panelBoxName);
    // Item 0 is AllPanels, so range() maps it to panelIndex -1 and item k to panel k.
    panels->addItem(AllPanels);
    panels->addItems(panelHeadings);
    panels->setCurrentIndex(0);

    from = datePicker(&dialog, QStringLiteral("DTPickerFrom"), date);
    to = datePicker(&dialog, QStringLiteral("DTPickerTo"), date);
    // Only the To picker is watched; leaving From never triggers the check.
    to->installEventFilter(this);

    progress = new QProgressBar(&dialog);
    progress->setObjectName(QStringLiteral("pbrMain"));
    progress->setRange(0, 100);
    progress->hide();

    m_selectionControls = {panels, from, to};
    connect(allCards, &QRadioButton::toggled, this, &CardRangeForm::optionChosen);
    connect(selected, &QRadioButton::toggled, this, &CardRangeForm::optionChosen);
    // Called once directly so the initial All choice disables the selection controls; toggled
    // fires only on later changes.
    optionChosen();
}

void CardRangeForm::addSelectionControl(QWidget *control)
{
    m_selectionControls << control;
    // A control added later takes the current state at once instead of waiting for the next
    // toggle.
    control->setEnabled(selected->isChecked());
}

void CardRangeForm::optionChosen()
{
    // A switch toggles both buttons, so this runs twice; setting the same state a second time
    // changes nothing.
    for (QWidget *control : std::as_const(m_selectionControls))
        control->setEnabled(selected->isChecked());
}

CardRange CardRangeForm::range() const
{
    CardRange range;
    range.selectedOnly = selected->isChecked();
    // currentIndex 0 (AllPanels) gives -1. The dates are read even while All is chosen.
    range.panelIndex = panels->currentIndex() - 1;
    range.from = from->date();
    range.to = to->date();
    return range;
}

void CardRangeForm::showProgress()
{
    // A repeated showProgress keeps the existing m_busy rather than making another, so one
    // hideProgress ends it.
    if (!m_busy)
        m_busy.emplace();
    progress->setValue(0);
    progress->show();
    // repaint draws the bar at once instead of waiting for the event loop.
    progress->repaint();
}

void CardRangeForm::setProgress(int percent)
{
    // Skips the repaint when the percentage is unchanged, for example when many rows fall within
    // one percent.
    if (progress->value() == percent)
        return;
    progress->setValue(percent);
    progress->repaint();
}

void CardRangeForm::hideProgress()
{
    m_busy.reset();
    progress->hide();
}

bool CardRangeForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == to && event->type() == QEvent::FocusOut) {
        // The widget that now has focus, or null when focus left the application.
        QWidget *next = QApplication::focusWidget();
        // Leaving the window is no leaving of the picker; nor is a click on a
        // button, whose command runs at once.
        const bool clickedButton = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason
                                   && qobject_cast<QAbstractButton *>(next);
        // Focus moving outside the dialog, or into the picker's own child widgets, does not count.
        // The zero-delay timer lets the warning appear after focus has settled on the next widget,
        // not during the focus change.
        if (next && next != to && !to->isAncestorOf(next) && m_dialog.isAncestorOf(next) && !clickedButton)
            QTimer::singleShot(0, this, &CardRangeForm::toDateLeft);
    }
    // The event is always passed on; the filter never swallows it.
    return QObject::eventFilter(watched, event);
}

QFormLayout *CardRangeForm::rangeFields() const
{
    // The layout has no parent; it belongs to whichever layout or widget the caller installs it
    // in.
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Panel"), panels);
    fields->addRow(QStringLiteral("From"), from);
    fields->addRow(QStringLiteral("To"), to);
    return fields;
}

QDialogButtonBox *CardRangeForm::okCancelButtons()
{
    ok = new QPushButton(QStringLiteral("OK"), &m_dialog);
    ok->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK is also what Enter in the dialog activates.
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), &m_dialog);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QDialogButtonBox(&m_dialog);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, &m_dialog, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &m_dialog, &QDialog::reject);
    return buttons;
}

void CardRangeForm::warnWhenToBeforeFrom(Dialogs &dialogs, const QString &title)
{
    // title is captured by value and dialogs by reference, so dialogs must outlive the form.
    connect(this, &CardRangeForm::toDateLeft, this, [this, &dialogs, title] {
        if (const auto warning = CardRangeRules::toDateCheck(from->date(), to->date(), title))
            showNotice(dialogs, *warning);
    });
}
