#pragma once

#include "board/commandrunner.h"
#include "common/dialogs.h"
#include "common/notice.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QWidget;
class BoardCommands;
struct AppContext;
class BoardDocument;
struct BoardViewOptions;
struct ProjectSession;
struct ProjectSettings;

// What opening the Settings menu enables and checks.
struct SettingsMenuState {
    bool viewMenusEnabled = false;  // "Period View" and "Date View"
    bool reminderEnabled = false;   // "Remind me"; unchecked while disabled
    bool blockTimeEnabled = false;  // "Block Time"; checked from blockTime while enabled
    bool blockTimeChecked = false;

    static SettingsMenuState forState(const ProjectSettings &settings, const BoardViewOptions &options);
};

// The refusals and messages of the Settings menu's options.
namespace ViewOptionRules {

constexpr int DeduceDateMinimumPanels = 7;

// Deduce Date needs seven panels and a week, month or year view.
std::optional<Notice> deduceDateRefusal(const BoardDocument &document, int highestPanel);
// Show Queue Time cannot be switched on for a time-banded board.
std::optional<Notice> queueTimeRefusal(const ProjectSettings &settings);
// "Remind me" switched on while the refresh is off.
std::optional<Notice> reminderWarning(const BoardViewOptions &options);

// "Choose Move Icon": the file dialog, starting at the chosen icon when it
// exists, else in the folder of the icons the program ships, and the message
// when it is cancelled.
FileRequest moveIconRequest(const QString &iconInUse, const QString &programFolder);
Notice moveIconNotChanged();

}  // namespace ViewOptionRules

// The Settings menu's options (Use Small Fonts, Block Time, Count Cards,
// Swap Drag + Open Buttons, Choose Move Icon, Refresh Interval, Remind me,
// Ignore Panel 1, Deduce Date, Show Queue Time) and the enabling done when
// the menu opens. Each option is kept where it belongs: the user's view row
// of the project, or the user's own settings.
class ViewOptions : public QObject {
    Q_OBJECT
public:
    // actionRoot holds the menu items by name (the main window); the items
    // are connected and enabled.
    ViewOptions(AppContext &context, QObject &actionRoot, BoardCommands &board, QObject *parent = nullptr);

    void settingsMenuOpening();

    void toggleSmallFonts();
    void toggleBlockTime();
    void toggleCountCards();
    void toggleSwapButtons();
    void chooseMoveIcon();
    void toggleReminder();
    void toggleIgnorePanel1();
    void toggleDeduceDate();
    void toggleQueueTime();
    void openRefreshInterval();

private:
    QAction *item(const QString &name) const;
    void check(const QString &name, bool on) const;
    void connectItem(const char *name, void (ViewOptions::*handler)());
    void saveView();
    int highestPanel() const;
    // Turns option over and checks the menu item itemName to match; gives
    // the option's new setting.
    bool flipChecked(bool &option, const QString &itemName);
    // The same for an option kept among the user's own settings under key.
    void flipUserSwitch(bool &option, const QString &itemName, const QString &key);
    // Switches an option of the user's view off, or on unless
    // refusalToSwitchOn gives a reason not to, and saves the view. A refusal
    // is shown, leaves the item unchecked and gives false.
    bool switchViewOption(bool &option, const QString &itemName,
                          const std::function<std::optional<Notice>()> &refusalToSwitchOn);

    // Runs an option's handler under its operation name.
    bool run(const QString &operation, AfterCommand after, const std::function<void()> &body);

    AppContext &m_context;
    QObject &m_actionRoot;
    BoardCommands &m_board;
};

// The toolbar's buttons: every click stops the refresh before its command
// runs. Button 5 creates a card in panel 1.
class ToolbarCommands : public QObject {
    Q_OBJECT
public:
    static constexpr int NewCardButton = 5;
    static constexpr int NewCardPanel = 1;  // the panel button 5 creates a card in
    static inline const QString NewCardOperation = QStringLiteral("Menu - New KivCard");

    ToolbarCommands(AppContext &context, QObject &actionRoot, BoardCommands &board, QObject *parent = nullptr);

    // Connects toolbar button 1..9 (tbrMainButtonN) to a command and enables
    // it.
    void setCommand(int button, std::function<void()> command);
    // Button 5: openEditor opens the card editor for a new card in the panel
    // it is given (NewCardPanel).
    void setNewCard(std::function<void(int panel)> openEditor);

    // Button 5's command: refused in flip mode; else the editor opened for a
    // new card in panel 1.
    void newCard();

private:
    AppContext &m_context;
    QObject &m_actionRoot;
    BoardCommands &m_board;
    std::function<void(int panel)> m_openEditor;
};

// The guard of the Edit menu's "Find and Replace": refused in flip mode, then
// for read-only users.
namespace EditMenuGuards {
std::optional<Notice> findAndReplaceRefusal(const ProjectSession &session, const BoardDocument &document);

// Connects mnuFandR: a refusal, or openDialog. The item is enabled.
void connectFindAndReplace(AppContext &context, QObject &actionRoot, std::function<void()> openDialog);
}  // namespace EditMenuGuards
