#pragma once

#include "settings/sortchoice.h"
#include "store/orgsettings.h"

#include <QDialog>
#include <QMap>

class BoardCommands;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
struct AppContext;
struct Notice;

// frmSettings, the project settings: six pages of a tab strip (Panels,
// Colours, Time Banding, Sort Order, Alias, Organisation) whose controls are
// named and numbered page x 100 + row (txtMain(0), cboMain(2), chkMain(201),
// txtMain(501) ...; the alias drop-down switches chkMain(458)..(475)), the
// numbers OrgSettingsStore::saveSettings reads them by. The widgets gather the
// entries; SettingsRules and SortChoice decide. OK saves (or restores the
// defaults) and has the board loaded again; Cancel gives the board the
// focus back, which starts its refresh again.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int WidthTwips = 7300;
    static constexpr int HeightTwips = 6200;
    static constexpr int PageCount = 6;

    // ownerCaption: the main window's caption, which the dialog's own starts with.
    SettingsDialog(AppContext &context, BoardCommands &board, const QString &ownerCaption,
                   QWidget *parent = nullptr);

    // Fills the pages from the project and the settings in force. False, after
    // saying why, when the project lacks what the dialog reads.
    bool load();

    // The "Project Settings" command, run with the board's refresh
    // suspended: the dialog loaded and shown, modeless, over the board's
    // dialog parent, deleting itself when it closes; nullptr when it could
    // not load.
    static SettingsDialog *open(AppContext &context, BoardCommands &board, const QString &ownerCaption);

    QLineEdit *textBox(int index) const { return m_txt.value(index); }
    QCheckBox *switchBox(int index) const { return m_chk.value(index); }
    QComboBox *list(int index) const { return m_cbo.value(index); }
    QLabel *label(int index) const { return m_lbl.value(index); }
    QPushButton *button(int index) const { return m_cmd.value(index); }
    QTabWidget *tabs() const { return m_tabs; }

    // What the controls hold, by index, for the save.
    SettingsDialogValues values() const;

    void accept() override;  // OK
    void reject() override;  // Cancel

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool british() const;
    QString spelt(const char *british, const char *american) const;

    QWidget *page(int index) const;
    QLabel *addLabel(int index, int pageIndex, const QString &caption);
    QLineEdit *addBox(int index, int pageIndex);
    QCheckBox *addSwitch(int index, int pageIndex, const QString &caption = {});
    QComboBox *addList(int index, int pageIndex);
    void place(QWidget *control, int left, int top, int width, int height);
    // Row g of a page's grid: its label and its control.
    void placeOnGrid(int index, QWidget *control, int gridLine);

    void buildPages();
    void buildPanelsPage();
    void buildColoursPage();
    void buildTimeBandingPage();
    void buildSortPage();
    void buildAliasPage();
    void buildOrganisationPage();
    void buildButtons();

    void fillPanelsPage();
    void fillColoursPage();
    void fillTimeBandingPage();
    void fillSortPage();
    void fillAliasPage();
    void fillOrganisationPage();

    void say(const Notice &notice);
    void focusBox(int index);
    void focusSwitch(int index);

    void keyTyped(int index, QKeyEvent *event, bool &handled);
    void leaving(QWidget *control);
    void textBoxLeft(int index);
    void switchLeft(int index);
    void panelSizeChosen(int listIndex);
    void sortFieldChosen(int listIndex);
    void checkPanelCount();
    void clearSort();
    void colourClicked(int index);
    void setSwatch(int index, quint32 bgr);
    void enableBandBoxes();
    bool runOk();

    AppContext &m_context;
    BoardCommands &m_board;

    QTabWidget *m_tabs = nullptr;
    QList<QWidget *> m_pages;
    QMap<int, QLineEdit *> m_txt;
    QMap<int, QCheckBox *> m_chk;
    QMap<int, QComboBox *> m_cbo;
    QMap<int, QLabel *> m_lbl;
    QMap<int, QPushButton *> m_cmd;
    QMap<int, quint32> m_swatches;  // colour of txtMain(101..106)

    QString m_storedHeading;        // the card heading as stored, kept unless another is picked
    int m_storedHeadingIndex = -1;  // its entry in cboMain(1)
    OrgSettings m_loaded;           // the settings as read at load, to spot another user's save
    QList<SortField> m_sortFields;  // parallel to cboMain(301)
    SortChoice m_sort{QString(), QString()};
    QString m_textOnFocus;          // what Escape puts back
    bool m_refocusing = false;      // a message sends the focus back: no leaving checks meanwhile
};
