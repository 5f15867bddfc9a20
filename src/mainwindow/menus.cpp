/*
 * Builds the main window's menu bar and its nine-button toolbar, and registers every item by
 * object name in one lookup table. It also works out where the cool bar's controls sit for a given
 * window width. MainMenus::build creates the menus top to bottom through small helper lambdas,
 * then the toolbar with painted or style icons. Only after that does it apply the standard
 * shortcuts, which reach the toolbar buttons through toolButtons and so need them built first.
 * BarLayout::forWidth is a pure calculation in twips: the date controls and refresh button are
 * pinned to the right edge, the fast-create boxes follow the toolbar, and the view caption fits
 * the room between them.
 */
#include "mainwindow/menus.h"

#include <QAction>
#include <QKeySequence>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

namespace {

// One menu item: its name, caption, whether it can be used yet and whether it
// carries a check mark.
struct ItemDef {
    // MainMenus::action finds the item later by this name.
    const char *name;
    const char *caption;
    // Items default to disabled and unchecked; only the definitions that pass true are usable or
    // checkable when built.
    bool enabled = false;
    bool checkable = false;
};

// Draws a 16 by 16 icon, the toolbar's icon size, on a transparent pixmap. The painter is ended
// before the pixmap is wrapped in an icon, so all drawing is finished on it.
QIcon paintedIcon(const std::function<void(QPainter &)> &paint)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    painter.end();
    return QIcon(pixmap);
}

QIcon cardIcon()
{
    // A cerise T card.
    return paintedIcon([](QPainter &p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(0xDE, 0x31, 0x63));
        QPainterPath t;
        // Coordinates ending in .5 put the 1-pixel outline on pixel centres, so the antialiased
        // edges stay sharp.
        t.addRect(1.5, 1.5, 13, 4);
        t.addRect(5.5, 5.5, 5, 9);
        // simplified() merges the bar and the stem into one outline, so no line is drawn where
        // they meet.
        p.drawPath(t.simplified());
    });
}

// A printer: the white sheet going in at the top, the grey body drawn over it, then the printed
// sheet in front. The drawing order decides what covers what.
QIcon printIcon()
{
    return paintedIcon([](QPainter &p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(0x90, 0x90, 0x90));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
    });
}

// A magnifying glass: a light-blue lens with a 2-pixel rim, and a handle running from the rim to
// the bottom-right corner.
QIcon findIcon()
{
    return paintedIcon([](QPainter &p) {
        p.setPen(QPen(QColor(0x20, 0x20, 0x60), 2));
        p.setBrush(QColor(0xC8, 0xE0, 0xFF));
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.drawLine(QPointF(9, 9), QPointF(14, 14));
    });
}

// Button numbers start at 1, as in toolButtonTips where button n is entry n - 1. Any number
// without its own case, button 9 (Compact the Database) among them, gets the drive icon.
QIcon toolButtonIcon(int button)
{
    QStyle *style = QApplication::style();
    switch (button) {
    case 1: return style->standardIcon(QStyle::SP_FileIcon);
    case 2: return style->standardIcon(QStyle::SP_DirOpenIcon);
    case 3: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case 4: return printIcon();
    case 5: return cardIcon();
    case 6: return findIcon();
    case 7: return style->standardIcon(QStyle::SP_ArrowRight);
    case 8: return style->standardIcon(QStyle::SP_TrashIcon);
    default: return style->standardIcon(QStyle::SP_DriveHDIcon);
    }
}

}  // namespace

// Built once on the first call and kept for the program's life. Entry i is the tip of button i +
// 1, so the list must keep the toolbar's order.
const QList<QString> &toolButtonTips()
{
    static const QList<QString> tips{
        QStringLiteral("Create a New Project"), QStringLiteral("Open an Existing Project"),
        QStringLiteral("Save Project As"),      QStringLiteral("Screen Print"),
        QStringLiteral("New KivCard"),          QStringLiteral("Find Cards"),
        QStringLiteral("Re Analyse the KivCards"), QStringLiteral("Remove Old KivCards"),
        QStringLiteral("Compact the Database"),
    };
    return tips;
}

// The desktop's standard shortcuts on the commands that have one; a toolbar
// button doing the same command names the shortcut in its tool tip.
static void applyStandardShortcuts(MainMenus &menus)
{
    // toolButton is the 1-based number of the toolbar button doing the same command; it indexes
    // toolButtons and toolButtonTips at toolButton - 1.
    const struct {
        const char *action;
        QKeySequence::StandardKey key;
        int toolButton;  // 0: none
    } shortcuts[] = {
        {"mnuNew", QKeySequence::New, 1},           {"mnuOpen", QKeySequence::Open, 2},
        {"mnuAs", QKeySequence::SaveAs, 3},         {"mnuExit", QKeySequence::Quit, 0},
        {"mnuPrint", QKeySequence::Print, 0},       {"mnuFandR", QKeySequence::Replace, 0},
        {"mnuHelpT", QKeySequence::HelpContents, 0}, {"tbrMainButton6", QKeySequence::Find, 6},
    };
    for (const auto &entry : shortcuts) {
        QAction *action = menus.action(QString::fromLatin1(entry.action));
        // QKeySequence resolves a standard key for the running platform, and the result is empty
        // where the platform defines no binding.
        QKeySequence key(entry.key);
        // Some desktops have no standard key for Save As; Ctrl+Shift+S is the
        // usual one where they do.
        if (key.isEmpty() && entry.key == QKeySequence::SaveAs)
            key = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
        // A name missing from the table or a key with no binding is skipped, so the rest of the
        // table still applies.
        if (!action || key.isEmpty())
            continue;
        action->setShortcut(key);
        // The tool tip gains the key's native text, e.g. button 1 reads "Create a New Project
        // (Ctrl+N)" where New is Ctrl+N. This replaces the plain tip set when the toolbar was
        // built.
        if (entry.toolButton > 0) {
            QAction *button = menus.toolButtons.at(entry.toolButton - 1);
            button->setToolTip(toolButtonTips().at(entry.toolButton - 1) + QStringLiteral(" (")
                               + key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
        }
    }
}

// Items are put into m_actions as they are made; a second item with the same name would replace
// the first in the lookup.
MainMenus MainMenus::build(QMainWindow &window)
{
    MainMenus menus;
    QMenuBar *bar = window.menuBar();
    bar->setObjectName(QStringLiteral("mnuMainBar"));

    // Every menu item goes through here, so its name, enabled state and check mark are set in one
    // place and action() can find it.
    auto addItem = [&menus](QMenu *menu, const ItemDef &def) {
        QAction *action = menu->addAction(QString::fromUtf8(def.caption));
        action->setObjectName(QString::fromLatin1(def.name));
        action->setEnabled(def.enabled);
        action->setCheckable(def.checkable);
        menus.m_actions.insert(action->objectName(), action);
        return action;
    };
    // Items with separator lines between them.
    auto addItems = [&addItem](QMenu *menu, std::initializer_list<ItemDef> defs) {
        // A separator goes before every item but the first, so none leads or trails the group.
        bool first = true;
        for (const ItemDef &def : defs) {
            if (!first)
                menu->addSeparator();
            first = false;
            addItem(menu, def);
        }
    };
    // A menu and the item that opens it share the name it is found by.
    auto nameMenu = [&menus](QMenu *menu, const char *name) {
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        // The table stores the menu's opening action, so action() on a menu name returns that
        // QAction; the QMenu itself is reached through the struct's fields.
        menus.m_actions.insert(menu->objectName(), menu->menuAction());
        return menu;
    };
    auto addMenu = [&](const char *name, const char *caption) {
        return nameMenu(bar->addMenu(QString::fromUtf8(caption)), name);
    };
    // A submenu and its items; the item that opens it stays disabled until
    // the menu holding it enables it.
    auto addSubmenu = [&](QMenu *parent, const char *name, const char *caption, std::initializer_list<ItemDef> defs) {
        QMenu *menu = nameMenu(parent->addMenu(QString::fromUtf8(caption)), name);
        menu->menuAction()->setEnabled(false);
        for (const ItemDef &def : defs)
            addItem(menu, def);
        return menu;
    };
    // A command placed directly on the menu bar with no menu under it, built disabled.
    auto addBarCommand = [&](const char *name, const char *caption) {
        QAction *action = bar->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(false);
        menus.m_actions.insert(action->objectName(), action);
        return action;
    };

    // File: Open, Exit and the recently-used entries work; New and Save As
    // come with the project file commands.
    menus.file = addMenu("mnuFileTop", "&File");
    addItems(menus.file, {{"mnuNew", "&New"}, {"mnuOpen", "&Open", true}, {"mnuOpenServer", "Open Se&rver Project...", true},
                          {"mnuAs", "Save &As"},
                          {"mnuExit", "E&xit", true}});
    // Separates the fixed commands from the recently-used entries below.
    menus.file->addSeparator();
    // Hidden until the recently-used list gives them captions.
    for (int i = 0; i < RecentCount; ++i) {
        QAction *entry = menus.file->addAction(QString());
        entry->setObjectName(QStringLiteral("mnuFileMRU%1").arg(i));
        entry->setVisible(false);
        menus.m_actions.insert(entry->objectName(), entry);
        // recent keeps the entries in order, so recent[i] is mnuFileMRU<i>.
        menus.recent.append(entry);
    }

    menus.edit = addMenu("mnuEdit", "&Edit");
    addItems(menus.edit, {{"mnuFandR", "Find and &Replace"}, {"mnuTransfer", "Transfer &KivCards"},
                          {"mnuImport", "&Import KivCards..."}, {"mnuDeletedCards", "Deleted KivCards..."},
                          {"mnuDelete", "De&lete"}, {"mnuCompact", "Comp&act"}});

    menus.print = addBarCommand("mnuPrint", "&Print");

    menus.reports = addMenu("mnuReports", "&Reports");
    addItems(menus.reports, {{"mnuReportsT", "KivCards for the Day"}, {"mnuReportsZ", "Listing for the Day"},
                             {"mnuRptBuilder", "Report Builder"}});

    menus.password = addBarCommand("mnuPass", "Pass&word");

    menus.settings = addMenu("mnuSettings", "Settin&gs");
    addItem(menus.settings, {"mnuSettingsProj", "Project Settings", true});
    menus.settings->addSeparator();
    // The four period choices can carry a check mark; Clear View is a plain command.
    menus.periodView = addSubmenu(menus.settings, "mnuPerView", "Period View",
                                  {{"qryByWeek", "View by Week", false, true},
                                   {"qryByMonth", "View by Month", false, true},
                                   {"qryByQuarter", "View by Quarter", false, true},
                                   {"qryByYear", "View by Year", false, true},
                                   {"qryClear", "Clear View", false, false}});
    menus.settings->addSeparator();
    // All five date choices can carry a check mark.
    menus.dateView = addSubmenu(menus.settings, "mnuDateDisp", "Date View",
                                {{"qryEqual", "Date Only", false, true},
                                 {"qryEqandLess", "Date and Prior", false, true},
                                 {"qryEqandGrtr", "Date and Future", false, true},
                                 {"qryLess", "Prior Only", false, true},
                                 {"qryGrtr", "Future Only", false, true}});
    // Enabled while the board is re-analysed: the way back without opening
    // the project again.
    addItem(menus.settings, {"mnuNormalBoard", "Back to the Normal Board", false, false});
    // Each of these ten settings gets its own separator line above it. Back to the Normal Board,
    // added just before, follows the Date View submenu with no line between them.
    for (const ItemDef &def : {ItemDef{"mnuSFont", "Use Small Fonts", false, true},
                                 ItemDef{"mnuBlock", "Block Time", false, true},
                                 ItemDef{"mnuCount", "Count Cards", false, true},
                                 ItemDef{"mnuBtnSwap", "Swap Drag + Open Buttons", false, true},
                                 ItemDef{"mnuSettingsIcon", "Choose Move Icon", false, false},
                                 ItemDef{"mnuRefresh", "Refresh Interval", false, false},
                                 ItemDef{"mnuReminder", "Remind me", false, true},
                                 ItemDef{"mnuPnlOne", "Ignore Panel 1", false, true},
                                 ItemDef{"mnuDedDate", "Deduce Date", false, true},
                                 ItemDef{"mnuShowQTime", "Show Queue Time", false, true}}) {
        menus.settings->addSeparator();
        addItem(menus.settings, def);
    }

    menus.help = addMenu("mnuHelp", "&Help");
    addItems(menus.help, {{"mnuHelpT", "KivCards Help"}, {"mnuHelpZ", "KivCards on the Web"},
                          {"mnuHelpA", "About", true}});

    // The toolbar: Open works; the other commands come with their features.
    menus.toolbar = new QToolBar(QStringLiteral("tbrMain(0)"));
    menus.toolbar->setObjectName(QStringLiteral("tbrMain0"));
    menus.toolbar->setMovable(false);
    menus.toolbar->setFloatable(false);
    menus.toolbar->setIconSize(QSize(16, 16));
    menus.toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Flat, borderless and compact: nine buttons fit the 3250 twips before
    // the fast-find box.
    menus.toolbar->setStyleSheet(QStringLiteral("QToolBar { border: 0px; padding: 0px; spacing: 0px; }"
                                                "QToolButton { padding: 1px; margin: 0px; }"));
    for (int button = 1; button <= ToolButtonCount; ++button) {
        // The text given to addAction is the tip itself, which also becomes the tool tip below
        // until applyStandardShortcuts adds a key to it.
        QAction *action = menus.toolbar->addAction(toolButtonIcon(button), toolButtonTips().at(button - 1));
        action->setObjectName(QStringLiteral("tbrMainButton%1").arg(button));
        action->setToolTip(toolButtonTips().at(button - 1));
        // Only button 2, Open, starts enabled, matching the File menu where Open works from the
        // start.
        action->setEnabled(button == 2);
        menus.m_actions.insert(action->objectName(), action);
        menus.toolButtons.append(action);
    }
    // Runs last because it indexes toolButtons, which only the loop above fills.
    applyStandardShortcuts(menus);
    return menus;
}

// Everything is in twips. The picker starts 2000 in from the right edge and is 1200 wide, with the
// 300-wide down and up buttons on either side of it. The refresh button ends 165 short of the down
// button. Only the fast-create boxes move with toolbarLeft.
BarLayout BarLayout::forWidth(int innerWidth, int toolbarLeft)
{
    BarLayout bar;
    bar.picker = QRect(innerWidth - 2000, 50, 1200, 300);
    bar.down = QRect(bar.picker.left() - 300, 50, 300, 300);
    bar.up = QRect(bar.picker.left() + bar.picker.width(), 50, 300, 300);
    bar.refresh = QRect(bar.picker.left() - (bar.down.width() + 1200), 50, 1035, 300);
    // The two fast-create boxes stay together after the toolbar, left of the
    // view caption, at every width.
    bar.autoField = QRect(toolbarLeft + 3250, 30, 1100, ComboHeight);
    bar.autoComp = QRect(toolbarLeft + 4400, 30, 1200, ComboHeight);
    // The view caption stands centred, but always in the room between the
    // value box and the refresh button, so that nothing overlaps on a narrow
    // window; on one too narrow for any room it shrinks to nothing.
    constexpr int Gap = 100;
    constexpr int OperWidth = 3000;
    // QRect::right() is left + width - 1, hence the + 1: the room starts 100 past the value box's
    // last twip.
    const int roomLeft = bar.autoComp.right() + 1 + Gap;
    // Taking the max keeps roomRight at or above roomLeft, which std::clamp needs for valid
    // bounds.
    const int roomRight = std::max(roomLeft, bar.refresh.left() - Gap);
    // With toolbarLeft 0 and innerWidth 12000, roomLeft is 5700 (autoComp ends at 5599). Refresh
    // starts at 8500, so roomRight is 8400. The centred start of 4500 is clamped up to 5700.
    const int centred = std::clamp(innerWidth / 2 - OperWidth / 2, roomLeft, roomRight);
    // Continuing the 12000 example, operRight is min(8700, 8400) = 8400, so the caption runs from
    // 5700 and is 2700 wide.
    const int operRight = std::min(centred + OperWidth, roomRight);
    // At innerWidth 8000 refresh starts at 4500, roomRight falls back to 5700 and both ends come
    // out at 5700, giving a zero-width caption. At 20000 the caption keeps its full 3000, from
    // 8500 to 11500.
    const int operLeft = std::max(roomLeft, operRight - OperWidth);
    bar.oper = QRect(operLeft, 70, operRight - operLeft, 250);
    return bar;
}
