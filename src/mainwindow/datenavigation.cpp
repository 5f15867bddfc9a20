#include "mainwindow/datenavigation.h"

#include "board/boardcommands.h"
#include "board/boardlayout.h"
#include "board/commandrunner.h"
#include "board/periods.h"
#include "common/busypointer.h"
#include "store/appcontext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QSignalBlocker>

namespace DateStepping {

QDate step(const QDate &date, const QString &periodView, int direction)
{
    // QDate's month and year steps keep the day or take the last day of a
    // shorter month.
    if (periodView.isEmpty())
        return date.addDays(direction);
    if (periodView == PeriodView::Week)
        return date.addDays(7 * direction);
    if (periodView == PeriodView::Month)
        return date.addMonths(direction);
    if (periodView == PeriodView::Quarter)
        return date.addMonths(3 * direction);
    if (periodView == PeriodView::Year)
        return date.addYears(direction);
    return date;
}

}  // namespace DateStepping

QString boardTitle(const ProjectSettings &settings, const BoardDocument &document, const QDate &date)
{
    return BoardLayout::titleFor(settings.systemName, settings.useDate, Periods::viewText(document.periodView(), date));
}

DateNavigation::DateNavigation(AppContext &context, QAbstractButton &down, QDateEdit &picker, QAbstractButton &up,
                               BoardCommands &board, TitleSink showTitle, QObject *parent)
    : QObject(parent), m_context(context), m_down(&down), m_picker(&picker), m_up(&up), m_board(board),
      m_showTitle(std::move(showTitle))
{
    connect(&down, &QAbstractButton::clicked, this, &DateNavigation::stepBack);
    connect(&up, &QAbstractButton::clicked, this, &DateNavigation::stepForward);
    connect(&picker, &QDateEdit::editingFinished, this, &DateNavigation::typedDateFinished);
    // The picker shows the board's date, and a date picked or typed in it
    // becomes the board's.
    context.document.setDisplayedDate(picker.date());
    connect(&picker, &QDateEdit::dateChanged, &context.document, &BoardDocument::setDisplayedDate);
    connect(&context.document, &BoardDocument::displayedDateChanged, this, [this](const QDate &date) {
        if (m_picker && m_picker->date() != date) {
            const QSignalBlocker quiet(m_picker);
            m_picker->setDate(date);
        }
    });
    picker.installEventFilter(this);
    // Clicks land on the picker's own text box.
    if (auto *text = picker.findChild<QLineEdit *>()) {
        m_pickerText = text;
        text->installEventFilter(this);
    }
    watchCalendar();
    for (QWidget *control : std::initializer_list<QWidget *>{&down, &picker, &up})
        control->setEnabled(true);
}

QDate DateNavigation::date() const { return m_context.document.displayedDate(); }

void DateNavigation::watchCalendar()
{
    if (!m_picker || !m_picker->calendarPopup())
        return;
    // The calendar drops down in a popup window of its own.
    if (QCalendarWidget *calendar = m_picker->calendarWidget()) {
        m_calendarPopup = calendar->window();
        if (m_calendarPopup && m_calendarPopup != m_picker->window())
            m_calendarPopup->installEventFilter(this);
        else
            m_calendarPopup.clear();
    }
}

bool DateNavigation::eventFilter(QObject *watched, QEvent *event)
{
    // The text box is compared by the pointer kept when the filter went on:
    // looking it up among the picker's children while the picker is being
    // destroyed reads freed memory.
    if (m_pickerText && watched == m_pickerText) {
        if (event->type() == QEvent::MouseButtonRelease)
            startTypingAtTheFirstSection();
    } else if (watched == m_picker) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // A click into the box starts a whole date at its first section.
            m_firstSectionOnRelease = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
            break;
        case QEvent::MouseButtonPress:
            m_board.pauseUntilBack();
            break;
        case QEvent::MouseButtonRelease:
            startTypingAtTheFirstSection();
            break;
        case QEvent::KeyPress: {
            // Typing (or turning the wheel) changes the date in place.
            editingStarts();
            m_board.pauseUntilBack();
            if (swallowSeparator(static_cast<QKeyEvent *>(event)->text()))
                return true;
            break;
        }
        case QEvent::Wheel:
            editingStarts();
            m_board.pauseUntilBack();
            break;
        default:
            break;
        }
    } else if (watched == m_calendarPopup) {
        if (event->type() == QEvent::Show) {
            keepOnScreen(*m_calendarPopup);
            m_board.pauseUntilBack();
        } else if (event->type() == QEvent::Hide) {
            // Close up: once the picker has taken the chosen date.
            QMetaObject::invokeMethod(this, &DateNavigation::redraw, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void DateNavigation::keepOnScreen(QWidget &popup) const
{
    const QScreen *screen = m_picker ? m_picker->screen() : popup.screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame = popup.frameGeometry();
    if (frame.right() > available.right())
        frame.moveRight(available.right());
    if (frame.left() < available.left())
        frame.moveLeft(available.left());
    if (frame.bottom() > available.bottom() && m_picker) {
        // No room below the picker: the calendar opens above it.
        frame.moveBottom(m_picker->mapToGlobal(QPoint(0, 0)).y() - 1);
    }
    if (frame.top() < available.top())
        frame.moveTop(available.top());
    if (frame.topLeft() != popup.frameGeometry().topLeft())
        popup.move(frame.topLeft());
}

void DateNavigation::startTypingAtTheFirstSection()
{
    if (!m_firstSectionOnRelease || !m_picker)
        return;
    m_firstSectionOnRelease = false;
    m_picker->setSelectedSection(m_picker->sectionAt(0));
}

bool DateNavigation::swallowSeparator(const QString &typed)
{
    if (!m_picker)
        return false;
    const int section = m_picker->currentSectionIndex();
    const bool digit = typed.size() == 1 && typed.at(0).isDigit();
    const bool separator = typed.size() == 1 && typed.at(0).isPrint() && !typed.at(0).isLetterOrNumber()
                         && !typed.at(0).isSpace();
    // A digit that filled its section moved on to the next one by itself;
    // the separator typed after it must not skip that next section too.
    const bool movedOn = m_lastKeyWasDigit && section != m_sectionBeforeDigit;
    m_lastKeyWasDigit = digit;
    m_sectionBeforeDigit = section;
    return separator && movedOn;
}

void DateNavigation::editingStarts()
{
    if (m_editing || !m_picker)
        return;
    m_editing = true;
    m_dateBeforeEditing = m_picker->date();
}

void DateNavigation::typedDateFinished()
{
    if (!m_editing || !m_picker || (m_calendarPopup && m_calendarPopup->isVisible()))
        return;
    m_editing = false;
    if (m_picker->date() != m_dateBeforeEditing)
        redraw();
    else
        m_board.backAtBoard();
}

void DateNavigation::step(int direction)
{
    if (!m_picker)
        return;
    m_board.pauseUntilBack();
    m_down->setEnabled(false);
    m_up->setEnabled(false);
    // The picker follows the board's date without taking it as typed.
    m_context.document.setDisplayedDate(
        DateStepping::step(m_context.document.displayedDate(), m_context.document.periodView(), direction));
    redraw();
    m_down->setEnabled(true);
    m_up->setEnabled(true);
}

void DateNavigation::redraw()
{
    if (!m_picker)
        return;
    CommandRunner(m_context, m_board).step(RedrawOperation, [this] {
        const QDate shown = m_context.document.displayedDate();
        if (m_showTitle)
            m_showTitle(boardTitle(m_context.session.settings, m_context.document, shown));
        m_context.document.placement.tbLastSlot = -999;
        m_editing = false;
        {
            const BusyPointer wait;
            m_board.refreshBoard();
        }
        m_board.backAtBoard();
    });
}
