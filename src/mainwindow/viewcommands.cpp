/*
 * Keeps the table of the ten view commands, applies a chosen one to the board document's period
 * and date views, and connects the menu items to it. ViewCommandRules::apply works only on the
 * settings and the document and returns a ViewCommandOutcome without touching any widget.
 * ViewCommands::run wraps apply, shows the outcome on the menu check marks, txtOper and the two
 * buttons' tool tips, stores the view for the user, and asks the date navigation to redraw. The
 * table built by all() is the one source of item names, refusal titles and operation names for
 * every lookup here.
 */
#include "mainwindow/viewcommands.h"

#include "mainwindow/datenavigation.h"
#include "board/commandrunner.h"
#include "store/appcontext.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>

namespace ViewCommandRules {

namespace {

// Entry for a Period View command: the date view is reset to Equal and Deduce Date is left alone.
// The title given becomes refusalTitle, so every command built here is refused on a time-banded
// board.
ViewCommandEntry period(ViewCommand command, const char *item, const char *title, const QString &periodView,
                       const char *operation)
{
    return {command, QString::fromLatin1(item), QString::fromLatin1(title), periodView, DateView::Equal,
            /*switchesDeduceDateOff*/ false, QString::fromLatin1(operation)};
}

// Entry for a Date View command: the period view is cleared to None and Deduce Date is switched
// off. Its non-empty title makes it refusable under time banding as well.
ViewCommandEntry dateOnly(ViewCommand command, const char *item, const char *title, const QString &dateView,
                         const char *operation)
{
    return {command, QString::fromLatin1(item), QString::fromLatin1(title), PeriodView::None, dateView,
            /*switchesDeduceDateOff*/ true, QString::fromLatin1(operation)};
}

}  // namespace

const QList<ViewCommandEntry> &all()
{
    // Built once, on the first call, as a function-local static, so the references that entry()
    // returns stay valid for the rest of the program. entry() falls back to the first row, By
    // Week.
    static const QList<ViewCommandEntry> entries{
        period(ViewCommand::ByWeek, "qryByWeek", "View By Week", PeriodView::Week, "View by Week"),
        period(ViewCommand::ByMonth, "qryByMonth", "View By Month", PeriodView::Month, "View By Month"),
        period(ViewCommand::ByQuarter, "qryByQuarter", "View By Quarter", PeriodView::Quarter, "View by Quarter"),
        period(ViewCommand::ByYear, "qryByYear", "View By Year", PeriodView::Year, "View by Year"),
        // Clear View is never refused and traps nothing of its own.
        {ViewCommand::ClearView, QStringLiteral("qryClear"), QString(), PeriodView::None, DateView::Equal, true,
         QString()},
        dateOnly(ViewCommand::DateOnly, "qryEqual", "View By Date", DateView::Equal, "View by Day Only"),
        dateOnly(ViewCommand::DateAndPrior, "qryEqandLess", "View By Today and Before", DateView::AndPrior,
                 "View By Today and Before"),
        dateOnly(ViewCommand::DateAndFuture, "qryEqandGrtr", "View By Today and After", DateView::AndFuture,
                 "View by Today and After"),
        dateOnly(ViewCommand::PriorOnly, "qryLess", "View Before Only", DateView::PriorOnly, "View by Before Only"),
        dateOnly(ViewCommand::FutureOnly, "qryGrtr", "View After", DateView::FutureOnly, "View After Only"),
    };
    return entries;
}

const ViewCommandEntry &entry(ViewCommand command)
{
    // A linear search over the ten rows; a command not in the table gives the By Week row rather
    // than failing.
    for (const ViewCommandEntry &candidate : all()) {
        if (candidate.command == command)
            return candidate;
    }
    return all().first();
}

std::optional<ViewCommand> byItemName(const QString &itemName)
{
    // Maps a menu item's object name back to its command, comparing case-sensitively; an unknown
    // name gives nullopt.
    for (const ViewCommandEntry &entry : all()) {
        if (entry.itemName == itemName)
            return entry.command;
    }
    return std::nullopt;
}

ViewCommandOutcome apply(ViewCommand command, const ProjectSettings &settings, BoardDocument &document)
{
    const ViewCommandEntry &s = entry(command);
    ViewCommandOutcome outcome;
    // Refusal is checked before anything is changed, so a refused outcome carries only refused and
    // refusalTitle. Clear View has an empty title, so it passes even when time banding is on.
    if (settings.timeBanding && !s.refusalTitle.isEmpty()) {
        outcome.refused = true;
        outcome.refusalTitle = s.refusalTitle;
        return outcome;
    }
    // Both views are written every time, so a period command resets the date view to Equal and a
    // date command clears the period to None.
    document.setPeriodView(s.periodView);
    document.setDateView(s.dateView);
    // Only the date commands and Clear View turn Deduce Date off; the flag in the outcome lets
    // show() uncheck its menu item to match.
    if (s.switchesDeduceDateOff) {
        document.options.deduceDate = false;
        outcome.deduceDateSwitchedOff = true;
    }
    // "Clear View" shows itself as "Date Only".
    outcome.checkedItem = command == ViewCommand::ClearView ? entry(ViewCommand::DateOnly).itemName : s.itemName;
    // The presentation is worked out after both views are set, so the text and the tool tips
    // describe the new view.
    outcome.presentation = UserView::presentation(document, settings);
    return outcome;
}

}  // namespace ViewCommandRules

ViewCommands::ViewCommands(AppContext &context, BoardCommands &board, QObject &actionRoot, QLineEdit &oper,
                           QAbstractButton &down, QAbstractButton &up, DateNavigation &navigation, QObject *parent)
    : QObject(parent), m_context(context), m_board(board), m_actionRoot(actionRoot), m_oper(&oper), m_down(&down), m_up(&up),
      m_navigation(navigation)
{
    // Only entries whose QAction is found under actionRoot are connected; items that are not found
    // are skipped without error.
    for (const ViewCommandEntry &entry : ViewCommandRules::all()) {
        QAction *action = item(entry.itemName);
        if (!action)
            continue;
        action->setEnabled(true);
        const ViewCommand command = entry.command;
        connect(action, &QAction::triggered, this, [this, action, command](bool checked) {
            // The check marks change only with the view: a click's own
            // toggle is undone first.
            if (action->isCheckable())
                action->setChecked(!checked);
            // run() sets the real check marks through show() once apply succeeds, so a refused
            // command leaves the marks as the line above restored them.
            run(command);
        });
    }
}

// findChild searches recursively by object name and returns the first match, or null.
QAction *ViewCommands::item(const QString &name) const { return m_actionRoot.findChild<QAction *>(name); }

void ViewCommands::run(ViewCommand command)
{
    // The entry is looked up here only to choose between running body directly and running it
    // under CommandRunner with its operation name.
    const ViewCommandEntry &chosen = ViewCommandRules::entry(command);
    // On refusal body shows only the message. Otherwise it updates the menus, saves the view as
    // its own CommandRunner step under SaveOperation, and then redraws the navigation.
    const auto body = [this, command] {
        const ViewCommandOutcome outcome =
            ViewCommandRules::apply(command, m_context.session.settings, m_context.document);
        if (outcome.refused) {
            m_context.dialogs.message(outcome.refusalTitle, ViewCommandRules::TimeBandingRefusal);
            return;
        }
        show(outcome);
        CommandRunner(m_context, m_board).step(SaveOperation, [this] {
            UserView::saveUserView(m_context.db, m_context.session.userId, m_context.document);
        });
        m_navigation.redraw();
    };
    // Clear View's operation is empty, so it runs without the CommandRunner::run wrapping.
    if (chosen.operation.isEmpty()) {
        body();
        return;
    }
    // The redraw brings the user back to the board.
    CommandRunner(m_context, m_board).run(chosen.operation, body, AfterCommand::Nothing);
}

void ViewCommands::show(const ViewCommandOutcome &outcome)
{
    // Every checkable view item is set, and only the one named in checkedItem ends up checked;
    // items that are not checkable are left untouched.
    for (const ViewCommandEntry &entry : ViewCommandRules::all()) {
        if (QAction *action = item(entry.itemName); action && action->isCheckable())
            action->setChecked(entry.itemName == outcome.checkedItem);
    }
    // mnuDedDate is the Deduce Date item that ViewOptions also connects. It is only ever unchecked
    // here, never checked.
    if (outcome.deduceDateSwitchedOff) {
        if (QAction *deduce = item(QStringLiteral("mnuDedDate")))
            deduce->setChecked(false);
    }
    // The widgets are held through QPointer, so a field or button that has been destroyed is
    // skipped.
    if (m_oper)
        m_oper->setText(outcome.presentation.operText);
    if (m_down)
        m_down->setToolTip(outcome.presentation.backTip);
    if (m_up)
        m_up->setToolTip(outcome.presentation.forwardTip);
}
