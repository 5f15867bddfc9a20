#pragma once

#include "common/notice.h"

#include <QDialog>
#include <QString>

#include <optional>

class ProjectDatabase;
class QLabel;
class QLineEdit;
class QPushButton;
class BoardCommands;
struct AppContext;

// The checks and the storage of the refresh interval dialog.
namespace RefreshIntervalRules {

inline const QString MessageTitle = QStringLiteral("KivCards Lite Refresh Interval");
constexpr int MaxDigits = 4;

// What a key pressed in the seconds box does.
enum class KeyAction {
    Accept,       // typed as usual
    Reject,       // a printable character other than a digit: dropped, with a beep and a message
    MoveNext,     // Enter: the focus moves on
    RestoreValue, // Escape: the interval in force comes back
};
KeyAction forKey(int key, const QString &text);
Notice numbersOnly();

// Leaving the box with no digits or more than four.
std::optional<Notice> leavingCheck(const QString &text);
// The same length check when OK is pressed, with its own wording.
std::optional<Notice> okCheck(const QString &text);

// The box's text for the interval in force (whole seconds).
QString secondsText(qint32 intervalMs);
// The interval in milliseconds for the box's text; 0 (refresh off) when empty.
qint32 intervalFor(const QString &text);

// Writes the interval into the user's view row (Time_banding_units),
// creating the row when the user has none.
void store(ProjectDatabase &db, const QString &userId, qint32 intervalMs);

}  // namespace RefreshIntervalRules

// frmRefreshInt, "Update Refresh Interval": the refresh interval in seconds
// for this user and project. Shown over the main window, which it blocks
// until it closes; 0 switches the refresh off.
class RefreshIntervalDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int WidthTwips = 4000;
    static constexpr int HeightTwips = 1800;

    RefreshIntervalDialog(AppContext &context, BoardCommands &board, QWidget *parent = nullptr);

    // "Refresh Interval": makes the dialog, shows it and returns; it deletes
    // itself when it closes.
    static RefreshIntervalDialog *open(AppContext &context, BoardCommands &board, QWidget *parent);

    QLineEdit *secondsBox() const { return m_box; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    void accept() override;  // OK
    void reject() override;  // Cancel

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Where txtPN starts: 2600 twips, or further right when the label's text
    // needs the room.
    int boxLeftTwips() const;
    bool keyPressed(int key, const QString &text);
    void checkLeaving();
    void say(const Notice &message);
    void focusBox();

    AppContext &m_context;
    BoardCommands &m_board;
    QLabel *m_label = nullptr;
    QLineEdit *m_box = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
