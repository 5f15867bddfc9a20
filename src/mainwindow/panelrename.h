#pragma once

#include "store/schema.h"
#include "common/notice.h"

#include <QDialog>

class ProjectDatabase;
class QLabel;
class QLineEdit;
class QPushButton;
struct AppContext;

// Renaming a panel by clicking its heading: the rule, the dialog frmPanelName
// and the command that joins them.
namespace PanelRename {

constexpr int MaxLength = Schema::PanelNameMaxLength;

// A heading holds 1 to 24 characters.
bool lengthAllowed(const QString &name);

// The text box's message when it is left with a name of the wrong length.
Notice leavingBoxRefusal();
// OK's message for a name of the wrong length.
Notice okRefusal();

// Stores name as the Display_name of panel in tblPanel, exactly as typed.
// Throws KivError when the project has no row for the panel.
void storeName(ProjectDatabase &db, int panel, const QString &name);

}  // namespace PanelRename

// frmPanelName: asks for the new heading of one panel. The text box checks
// the length when the focus leaves it (unless Cancel is being pressed); OK
// checks again and stores the name.
class PanelNameDialog : public QDialog {
    Q_OBJECT
public:
    PanelNameDialog(AppContext &context, int panel, const QString &heading, QWidget *parent = nullptr);

    QString name() const;
    // The panel whose heading the dialog asks for.
    int panel() const { return m_panel; }

    // Escape acts as Cancel.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void checkLeavingBox();
    void okClicked();

    AppContext &m_context;
    int m_panel;
    QLabel *m_lblPN;
    QLineEdit *m_txtPN;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
    bool m_cancelPressed = false;
    bool m_leftBoxForOk = false;
};

// The click on panel's heading. A read-only user is refused; anyone else gets
// the dialog, filled with heading. Returns true when a new name was stored,
// with heading set to it, for the board to show at once. The caller suspends
// the board refresh first.
bool renamePanel(AppContext &context, int panel, QString &heading, QWidget *parent);
