/*
 * Wires the Settings menu's options, the main toolbar's buttons and the Edit menu's Find and
 * Replace to their handlers. The refusal and warning rules are free functions that only read state
 * and return Notices. Each ViewOptions handler runs inside CommandRunner::run under an operation
 * name and an AfterCommand that says what follows: a refresh, a reload, or nothing. Inside a
 * handler, an option in the document's options is flipped and its menu item checked to match. It
 * is then stored either in the user's view row through saveView or among the user's own settings
 * by key. Opening the Settings menu and clicking a toolbar button both pause the board first.
 */
#include "mainwindow/viewoptions.h"

#include "editor/cardeditor.h"
#include "common/errorreport.h"
#include "board/boardcommands.h"
#include "board/commandrunner.h"
#include "common/moveicons.h"
#include "mainwindow/refreshcontrol.h"
#include "mainwindow/refreshintervaldialog.h"
#include "tools/replacerules.h"
#include "store/appcontext.h"
#include "store/userview.h"
#include "users/userrights.h"

#include <QFileInfo>
#include <QAction>
#include <QMenu>

namespace {

// The user's own settings keys.
const QString ShowCountKey = QStringLiteral("showcount");
const QString ReminderKey = QStringLiteral("reminder");
const QString BlockKey = QStringLiteral("block");
const QString SwapButtonsKey = QStringLiteral("SwapButtons");
// Read by the drag (and by this dialog) under this spelling; the settings
// store tells keys apart by case.
const QString MoveIconKey = QStringLiteral("moveicon");

}  // namespace

// The view submenus need dates on and time banding off, Remind me needs dates, and Block Time is
// enabled only under time banding. Example: with timeBanding and useDate both true, the view menus
// are disabled, Remind me is enabled, and Block Time is enabled and checked from
// options.blockTime.
SettingsMenuState SettingsMenuState::forState(const ProjectSettings &settings, const BoardViewOptions &options)
{
    SettingsMenuState menu;
    menu.viewMenusEnabled = !settings.timeBanding && settings.useDate;
    menu.reminderEnabled = settings.useDate;
    menu.blockTimeEnabled = settings.timeBanding;
    menu.blockTimeChecked = settings.timeBanding && options.blockTime;
    return menu;
}

namespace ViewOptionRules {

std::optional<Notice> deduceDateRefusal(const BoardDocument &document, int highestPanel)
{
    // The first failing check wins. For example, a highestPanel of 5 gives an untitled notice
    // whose text ends with "you have 5", and the period view is not examined.
    if (highestPanel < DeduceDateMinimumPanels)
        return Notice{QString(),
                      QStringLiteral("For Deduce Date to work you must have a minimum of 7 panels, you have ")
                          + QString::number(highestPanel)};
    // A quarter view does not count.
    const QString &period = document.periodView();
    // Any other period, including None and Quarter, is refused with a titled notice.
    if (period != PeriodView::Week && period != PeriodView::Month && period != PeriodView::Year)
        return Notice{QStringLiteral("Deduce Date Period View not set"),
                      QStringLiteral("Deduce Date only works if the Period View is set to Week, Month or Year")};
    return std::nullopt;
}

std::optional<Notice> queueTimeRefusal(const ProjectSettings &settings)
{
    // Refuses only when time banding is on; the three message lines are joined into one untitled
    // text.
    if (!settings.timeBanding)
        return std::nullopt;
    return Notice{QString(), joinLines({QStringLiteral("Show queue time will not work with timebanding"),
                                        QStringLiteral("However it does use the values on the timebanding tab in "
                                                       "Project Settings"),
                                        QStringLiteral("To use it go to Project Settings, Check time banding, make "
                                                       "your entries, uncheck timebanding")})};
}

std::optional<Notice> reminderWarning(const BoardViewOptions &options)
{
    // Warns only when Remind me is on and the refresh interval is exactly zero. When Remind me is
    // off, or any other interval is set, there is no warning.
    if (!options.remindMe || options.refreshInterval != 0)
        return std::nullopt;
    return Notice{QStringLiteral("Reminder Click"),
                  QStringLiteral("Warning for Reminder to work as intended Refresh must be activated, and it's not!"),
                  MessageIcon::Information};
}

FileRequest moveIconRequest(const QString &iconInUse, const QString &programFolder)
{
    // The dialog starts at the icon in use only when that path is non-empty and names an existing
    // file. Otherwise it starts in the MoveIcons folder under the program folder.
    const bool chosenExists = !iconInUse.isEmpty() && QFileInfo(iconInUse).isFile();
    return {QStringLiteral("Choose an icon"), QStringLiteral("Icon Files (*.ico) |*.ico"),
            chosenExists ? iconInUse : MoveIcons::folder(programFolder)};
}

Notice moveIconNotChanged()
{
    return {QStringLiteral("Move Icon not changed"), QStringLiteral("A new move icon has not been selected")};
}

}  // namespace ViewOptionRules

ViewOptions::ViewOptions(AppContext &context, QObject &actionRoot, BoardCommands &board, QObject *parent)
    : QObject(parent), m_context(context), m_actionRoot(actionRoot), m_board(board)
{
    // Each item is connected only if its action exists. The Settings menu's aboutToShow signal
    // drives the enabling done in settingsMenuOpening.
    connectItem("mnuSFont", &ViewOptions::toggleSmallFonts);
    connectItem("mnuBlock", &ViewOptions::toggleBlockTime);
    connectItem("mnuCount", &ViewOptions::toggleCountCards);
    connectItem("mnuBtnSwap", &ViewOptions::toggleSwapButtons);
    connectItem("mnuSettingsIcon", &ViewOptions::chooseMoveIcon);
    connectItem("mnuRefresh", &ViewOptions::openRefreshInterval);
    connectItem("mnuReminder", &ViewOptions::toggleReminder);
    connectItem("mnuPnlOne", &ViewOptions::toggleIgnorePanel1);
    connectItem("mnuDedDate", &ViewOptions::toggleDeduceDate);
    connectItem("mnuShowQTime", &ViewOptions::toggleQueueTime);
    if (auto *menu = m_actionRoot.findChild<QMenu *>(QStringLiteral("mnuSettings")))
        connect(menu, &QMenu::aboutToShow, this, &ViewOptions::settingsMenuOpening);
}

QAction *ViewOptions::item(const QString &name) const { return m_actionRoot.findChild<QAction *>(name); }

void ViewOptions::check(const QString &name, bool on) const
{
    // A missing item is ignored, so the option's value can change with no check mark to show it.
    if (QAction *action = item(name))
        action->setChecked(on);
}

void ViewOptions::connectItem(const char *name, void (ViewOptions::*handler)())
{
    // Missing actions are skipped without error; the ones found are enabled before they are
    // connected.
    QAction *action = item(QString::fromLatin1(name));
    if (!action)
        return;
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, handler);
}

void ViewOptions::saveView() { UserView::saveUserView(m_context.db, m_context.session.userId, m_context.document); }

int ViewOptions::highestPanel() const { return m_board.highestPanel(); }

bool ViewOptions::run(const QString &operation, AfterCommand after, const std::function<void()> &body)
{
    // Returns CommandRunner::run's result, which none of the handlers shown here use.
    return CommandRunner(m_context, m_board).run(operation, body, after);
}

void ViewOptions::settingsMenuOpening()
{
    // The board is paused before the enabling is recomputed from the current settings and options.
    m_board.pauseUntilBack();
    const SettingsMenuState menu = SettingsMenuState::forState(m_context.session.settings, m_context.document.options);
    for (const char *name : {"mnuPerView", "mnuDateDisp"}) {
        if (QAction *action = item(QString::fromLatin1(name)))
            action->setEnabled(menu.viewMenusEnabled);
    }
    if (QAction *reminder = item(QStringLiteral("mnuReminder"))) {
        reminder->setEnabled(menu.reminderEnabled);
        // A disabled Remind me is also unchecked. Block Time's mark, by contrast, is updated only
        // while Block Time is enabled, so a disabled Block Time keeps whatever mark it had.
        if (!menu.reminderEnabled)
            reminder->setChecked(false);
    }
    if (QAction *block = item(QStringLiteral("mnuBlock"))) {
        block->setEnabled(menu.blockTimeEnabled);
        if (menu.blockTimeEnabled)
            block->setChecked(menu.blockTimeChecked);
    }
}

bool ViewOptions::flipChecked(bool &option, const QString &itemName)
{
    // Flips the value first and then mirrors it onto the item; the caller decides where the value
    // is stored.
    option = !option;
    check(itemName, option);
    return option;
}

void ViewOptions::flipUserSwitch(bool &option, const QString &itemName, const QString &key)
{
    const bool on = flipChecked(option, itemName);
    // The new value goes straight to the user's settings under key; nothing is written to the view
    // row.
    m_context.settings.setUserSwitch(m_context.session.userId, key, on);
}

bool ViewOptions::switchViewOption(bool &option, const QString &itemName,
                                   const std::function<std::optional<Notice>()> &refusalToSwitchOn)
{
    // Switching off is never refused, and refusalToSwitchOn is consulted only when switching on.
    if (option) {
        option = false;
    } else if (const auto refusal = refusalToSwitchOn()) {
        // On refusal the option stays false, the item is unchecked to undo the click's own toggle,
        // the notice is shown, and nothing is saved.
        check(itemName, false);
        showNotice(m_context.dialogs, *refusal);
        return false;
    } else {
        option = true;
    }
    check(itemName, option);
    saveView();
    return true;
}

void ViewOptions::toggleSmallFonts()
{
    // Small fonts are kept in the view row; the flip and the save happen inside run, which is then
    // followed by RefreshAndResume.
    run(QStringLiteral("Choose Fonts Click"), AfterCommand::RefreshAndResume, [this] {
        flipChecked(m_context.document.options.useSmallFonts, QStringLiteral("mnuSFont"));
        saveView();
    });
}

void ViewOptions::toggleBlockTime()
{
    // Block Time is a user switch and is followed by Refresh, not RefreshAndResume.
    run(QStringLiteral("Block Time Click"), AfterCommand::Refresh,
        [this] { flipUserSwitch(m_context.document.options.blockTime, QStringLiteral("mnuBlock"), BlockKey); });
}

void ViewOptions::toggleCountCards()
{
    run(QStringLiteral("Count Click"), AfterCommand::RefreshAndResume,
        [this] { flipUserSwitch(m_context.document.options.showCount, QStringLiteral("mnuCount"), ShowCountKey); });
}

void ViewOptions::toggleSwapButtons()
{
    // Needs no refresh: dragButtonsChanged tells the board once the new setting is stored.
    run(QStringLiteral("Button Swap"), AfterCommand::Nothing, [this] {
        flipUserSwitch(m_context.document.options.swapButtons, QStringLiteral("mnuBtnSwap"), SwapButtonsKey);
        m_board.dragButtonsChanged();
    });
}

void ViewOptions::chooseMoveIcon()
{
    run(QStringLiteral("Choose Move Icon"), AfterCommand::Nothing, [this] {
        const QString &user = m_context.session.userId;
        // The dialog starts from the icon stored for this user. Cancelling shows
        // moveIconNotChanged and keeps the stored path; otherwise the chosen path replaces it.
        const std::optional<QString> chosen = m_context.dialogs.openFile(
            ViewOptionRules::moveIconRequest(m_context.settings.user(user, MoveIconKey), m_board.programFolder()));
        if (!chosen) {
            showNotice(m_context.dialogs, ViewOptionRules::moveIconNotChanged());
            return;
        }
        m_context.settings.setUser(user, MoveIconKey, *chosen);
    });
}

void ViewOptions::toggleReminder()
{
    run(QStringLiteral("Remind me Click"), AfterCommand::RefreshAndResume, [this] {
        BoardDocument &document = m_context.document;
        flipUserSwitch(document.options.remindMe, QStringLiteral("mnuReminder"), ReminderKey);
        // Checked after the flip, so the warning appears only when this click has just turned
        // Remind me on while the refresh interval is zero.
        if (const auto warning = ViewOptionRules::reminderWarning(document.options))
            showNotice(m_context.dialogs, *warning);
    });
}

void ViewOptions::toggleIgnorePanel1()
{
    // Shown at the board's next reload.
    run(QStringLiteral("Panel One Ignore Click"), AfterCommand::Nothing, [this] {
        flipChecked(m_context.document.options.ignorePanel1, QStringLiteral("mnuPnlOne"));
        saveView();
    });
}

void ViewOptions::toggleDeduceDate()
{
    run(QStringLiteral("Deduce Date Click"), AfterCommand::Nothing, [this] {
        BoardDocument &document = m_context.document;
        // The refusal lambda runs only when switching on, and reads the document's period view and
        // the board's highest panel at that moment.
        switchViewOption(document.options.deduceDate, QStringLiteral("mnuDedDate"),
                         [&] { return ViewOptionRules::deduceDateRefusal(document, highestPanel()); });
    });
}

void ViewOptions::toggleQueueTime()
{
    // runDeciding lets the result pick the follow-up: a switch that went through reloads the
    // board, and a refused one does nothing more.
    CommandRunner(m_context, m_board).runDeciding(QStringLiteral("Show Queue Time error"), [this] {
        BoardDocument &document = m_context.document;
        const ProjectSettings &settings = m_context.session.settings;
        const bool switched = switchViewOption(document.options.showQueueTime, QStringLiteral("mnuShowQTime"),
                                               [&] { return ViewOptionRules::queueTimeRefusal(settings); });
        return switched ? AfterCommand::Reload : AfterCommand::Nothing;
    });
}

void ViewOptions::openRefreshInterval()
{
    // The dialog is opened with the board's dialog parent as its parent.
    run(QStringLiteral("Refresh Interval Load"), AfterCommand::Nothing,
        [this] { RefreshIntervalDialog::open(m_context, m_board, m_board.dialogParent()); });
}

ToolbarCommands::ToolbarCommands(AppContext &context, QObject &actionRoot, BoardCommands &board, QObject *parent)
    : QObject(parent), m_context(context), m_actionRoot(actionRoot), m_board(board)
{
}

void ToolbarCommands::setCommand(int button, std::function<void()> command)
{
    // Looks up tbrMainButtonN by number; a missing action or an empty command leaves the button as
    // it was.
    QAction *action = m_actionRoot.findChild<QAction *>(QStringLiteral("tbrMainButton%1").arg(button));
    if (!action || !command)
        return;
    action->setEnabled(true);
    // The command is moved into the lambda, and each click pauses the board before running it.
    connect(action, &QAction::triggered, this, [this, command = std::move(command)] {
        m_board.pauseUntilBack();
        command();
    });
}

void ToolbarCommands::setNewCard(std::function<void(int panel)> openEditor)
{
    // Stores the editor opener for newCard, then connects button 5 to newCard.
    m_openEditor = std::move(openEditor);
    setCommand(NewCardButton, [this] { newCard(); });
}

void ToolbarCommands::newCard()
{
    // In flip mode creation is refused with the card editor's message before the database is
    // touched. Otherwise the database is opened if needed, and the editor, if one was set, opens
    // on panel 1.
    CommandRunner(m_context, m_board).step(NewCardOperation, [this] {
        BoardDocument &document = m_context.document;
        if (document.flipMode()) {
            m_context.dialogs.message(CardEditor::NoCreationTitle, CardEditor::NoCreationText);
            return;
        }
        m_context.db.ensureOpen();
        if (m_openEditor)
            m_openEditor(NewCardPanel);
    });
}

namespace EditMenuGuards {

std::optional<Notice> findAndReplaceRefusal(const ProjectSession &session, const BoardDocument &document)
{
    // Passes on ReplaceRules' refusal as a Notice with the same title and text; no refusal gives
    // nullopt.
    if (const auto refused = ReplaceRules::refusal(session, document))
        return Notice{refused->title, refused->text};
    return std::nullopt;
}

void connectFindAndReplace(AppContext &context, QObject &actionRoot, std::function<void()> openDialog)
{
    QAction *action = actionRoot.findChild<QAction *>(QStringLiteral("mnuFandR"));
    if (!action || !openDialog)
        return;
    action->setEnabled(true);
    // The action itself is the connection's context object, so the connection ends with the
    // action; context is captured by reference and must outlive it. The refusal is checked again
    // on every trigger.
    QObject::connect(action, &QAction::triggered, action, [&context, openDialog = std::move(openDialog)] {
        if (const auto refusal = findAndReplaceRefusal(context.session, context.document)) {
            showNotice(context.dialogs, *refusal);
            return;
        }
        openDialog();
    });
}

}  // namespace EditMenuGuards
