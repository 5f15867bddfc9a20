#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractButton;
class QDateEdit;
class QLineEdit;
class QWidget;
class BoardCommands;
struct AppContext;
class BoardDocument;
struct ProjectSettings;

// Moving the board's date by one unit of the period in force.
namespace DateStepping {

inline constexpr int Back = -1;
inline constexpr int Forward = 1;

// No period: a day; "w": a week; "m", "q", "y": a month, three months, a
// year, keeping the day of the month or taking the last day of a shorter
// month. Any other code leaves the date as it is.
QDate step(const QDate &date, const QString &periodView, int direction);

}  // namespace DateStepping

// The board's title after a change of date or view: the board's name, and
// with dates in use " - " and the view text (the date, "Week n", the month's
// name, "Quarter q" or the year).
QString boardTitle(const ProjectSettings &settings, const BoardDocument &document, const QDate &date);

// The date controls of the main window's bar: "-" (cmdDown), the date picker
// DTPicker1 and "+" (cmdUp), and Redraw, which shows the board for the date
// and view in force.
//
// The picker shows the board document's date (displayedDate) and hands it
// every date picked or typed in it. A press on it, typing in it or opening
// its calendar pauses the refresh until the user is back at the board;
// closing the calendar redraws the board (and brings the user back), as does
// finishing a typed date that differs from the date before
// the typing. A whole date can be typed after a click into the box, with or
// without separators; the calendar opens inside the screen.
class DateNavigation : public QObject {
    Q_OBJECT
public:
    using TitleSink = std::function<void(const QString &title)>;

    static inline const QString RedrawOperation = QStringLiteral("Date Picker Close Up");

    // Connects the buttons and the picker and enables them. showTitle puts
    // the title on the board (lblSystem and its shadow).
    DateNavigation(AppContext &context, QAbstractButton &down, QDateEdit &picker, QAbstractButton &up,
                   BoardCommands &board, TitleSink showTitle, QObject *parent = nullptr);

    // "-" and "+".
    void stepBack() { step(DateStepping::Back); }
    void stepForward() { step(DateStepping::Forward); }
    void step(int direction);

    // Redraw: the title, then RefreshBoard for the picker's date, then the
    // user is back at the board.
    void redraw();

    QDate date() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchCalendar();
    // Moves the calendar pop-up inside the screen's available area.
    void keepOnScreen(QWidget &popup) const;
    void editingStarts();
    // Typing a whole date: a click into the box selects its first section,
    // and a separator typed after a section that filled itself is dropped.
    void startTypingAtTheFirstSection();
    bool swallowSeparator(const QString &typed);
    void typedDateFinished();

    AppContext &m_context;
    QPointer<QAbstractButton> m_down;
    QPointer<QDateEdit> m_picker;
    QPointer<QLineEdit> m_pickerText;  // the picker's own text box
    QPointer<QAbstractButton> m_up;
    BoardCommands &m_board;
    TitleSink m_showTitle;
    QPointer<QWidget> m_calendarPopup;
    bool m_editing = false;
    bool m_firstSectionOnRelease = false;
    bool m_lastKeyWasDigit = false;
    int m_sectionBeforeDigit = -1;
    QDate m_dateBeforeEditing;
};
