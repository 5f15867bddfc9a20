#pragma once

#include "store/userview.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class BoardCommands;
class DateNavigation;
class QAbstractButton;
class QAction;
class QLineEdit;
struct AppContext;
class BoardDocument;
struct ProjectSettings;

// The ten commands of the Period View and Date View submenus.
enum class ViewCommand {
    ByWeek,
    ByMonth,
    ByQuarter,
    ByYear,
    ClearView,
    DateOnly,
    DateAndPrior,
    DateAndFuture,
    PriorOnly,
    FutureOnly,
};

// What a view command is and does.
struct ViewCommandEntry {
    ViewCommand command;
    QString itemName;      // the menu item (qryByWeek ...)
    QString refusalTitle;  // title of the time-banding refusal; empty: never refused
    QString periodView;
    QString dateView;
    bool switchesDeduceDateOff = false;
    QString operation;     // for the error report; empty: reports nothing of its own
};

// A view command applied to the board: what changed and what to show.
struct ViewCommandOutcome {
    bool refused = false;
    QString refusalTitle;           // with refusalText, when refused
    QString checkedItem;            // the one item of the ten to check
    ViewPresentation presentation;  // txtOper and the tool tips of "-" and "+"
    bool deduceDateSwitchedOff = false;
};

namespace ViewCommandRules {

inline const QString TimeBandingRefusal = QStringLiteral("This option is not available with Time Banding");

const QList<ViewCommandEntry> &all();
const ViewCommandEntry &entry(ViewCommand command);
std::optional<ViewCommand> byItemName(const QString &itemName);

// Runs the command on the board's view (period, date view, Deduce Date) under
// the settings in force. A refused command leaves the board as it was.
ViewCommandOutcome apply(ViewCommand command, const ProjectSettings &settings, BoardDocument &document);

}  // namespace ViewCommandRules

// The view commands on the main window: each refuses on a time-banded board
// (all but "Clear View"), or sets the view, stores it in the user's view row,
// shows it in the menus, txtOper and the tool tips, and redraws the board.
class ViewCommands : public QObject {
    Q_OBJECT
public:
    // actionRoot holds the menu items by name (the main window); the items
    // are connected and enabled.
    ViewCommands(AppContext &context, BoardCommands &board, QObject &actionRoot, QLineEdit &oper,
                 QAbstractButton &down, QAbstractButton &up, DateNavigation &navigation, QObject *parent = nullptr);

    void run(ViewCommand command);

    static inline const QString SaveOperation = QStringLiteral("KivCard Store Oper");

private:
    QAction *item(const QString &name) const;
    void show(const ViewCommandOutcome &outcome);

    AppContext &m_context;
    BoardCommands &m_board;
    QObject &m_actionRoot;
    QPointer<QLineEdit> m_oper;
    QPointer<QAbstractButton> m_down;
    QPointer<QAbstractButton> m_up;
    DateNavigation &m_navigation;
};
