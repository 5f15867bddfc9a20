#pragma once

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

// The main window's menu bar and toolbar. Every item is a QAction whose
// objectName is the item's name (mnuOpen, qryByWeek ...); the top-level menus
// and the two submenus are QMenus named mnuFileTop, mnuEdit, mnuReports,
// mnuSettings, mnuHelp, mnuPerView and mnuDateDisp, while "&Print" (mnuPrint)
// and "Pass&word" (mnuPass) are commands on the bar itself. The recently-used
// entries are mnuFileMRU0 .. mnuFileMRU3, the toolbar tbrMain0 with the
// buttons tbrMainButton1 .. tbrMainButton9.
//
// Commands whose features are not in the program yet are built disabled.
struct MainMenus {
    QMenu *file = nullptr;
    QMenu *edit = nullptr;
    QMenu *reports = nullptr;
    QMenu *settings = nullptr;
    QMenu *periodView = nullptr;
    QMenu *dateView = nullptr;
    QMenu *help = nullptr;
    QAction *print = nullptr;
    QAction *password = nullptr;
    QList<QAction *> recent;       // mnuFileMRU0..3
    QToolBar *toolbar = nullptr;   // tbrMain0
    QList<QAction *> toolButtons;  // buttons 1..9

    // An item by its name; nullptr when there is none.
    QAction *action(const QString &name) const { return m_actions.value(name); }
    QList<QMenu *> topLevelMenus() const { return {file, edit, reports, settings, help}; }

    static MainMenus build(QMainWindow &window);

    static constexpr int RecentCount = 4;
    static constexpr int ToolButtonCount = 9;

private:
    QHash<QString, QAction *> m_actions;
};

// The toolbar's tool tips, buttons 1..9.
const QList<QString> &toolButtonTips();

// Where the controls of the cool bar go for a main window of the given inner
// width, all in twips measured inside the cool bar.
struct BarLayout {
    QRect picker;     // DTPicker1
    QRect down;       // cmdDown
    QRect up;         // cmdUp
    QRect refresh;    // cmdRefresh
    QRect autoComp;   // cboAutoComp
    QRect autoField;  // cboAutoField
    QRect oper;       // txtOper

    static constexpr int ComboHeight = 315;
    // Height of the cool bar itself.
    static constexpr int BarHeight = 420;

    static BarLayout forWidth(int innerWidth, int toolbarLeft = 0);
};
