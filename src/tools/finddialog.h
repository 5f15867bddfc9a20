#pragma once

#include "board/refreshpause.h"

#include "tools/findquery.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>

class BoardCommands;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
struct AppContext;

// The hits of a search as the grid shows them: Panel, then Dated (all
// dates) or the third field (one date), two or three fields, and the hidden
// Ref and Colour.
class FindResultModel : public QAbstractTableModel {
public:
    enum Column { Panel, Second, Third, Fourth, Ref, Colour, ColumnCount };

    void setHits(const QList<FindHit> &hits, FindScope scope);
    void clear();
    const FindHit &hit(int row) const { return m_hits.at(row); }
    FindScope scope() const { return m_scope; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<FindHit> m_hits;
    FindScope m_scope = FindScope::AllDates;
};

// frmSearch, "Search KivCards": finds cards by their text on the displayed
// date or on every date, with terms joined by And and Or, and lists the hits.
// Clicking a hit opens its card in the editor; when the editor closes the
// search runs again without its count message. While it is up the board and
// the main window take no input and the timed refresh stays off.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    // Opens the card ref in the editor and returns the editor (which is
    // deleted when it closes), or nullptr when it did not open.
    using CardOpener = std::function<QObject *(qint64 ref)>;

    FindDialog(AppContext &context, BoardCommands &board, CardOpener openCard, QWidget *parent = nullptr);

    // Shows the dialog (it deletes itself when closed).
    static FindDialog *open(AppContext &context, BoardCommands &board, CardOpener openCard, QWidget *parent);

    // Letssearch: origin 1 is the Find button (a count message follows),
    // origin 2 the editor closing (no message).
    enum class Origin { FindButton = 1, EditorClosed = 2 };
    void letsSearch(Origin origin);

    const FindCriteria &criteria() const { return m_criteria; }
    FindResultModel &results() { return m_model; }

    // Opens the card of a grid row (what a click does).
    void openRow(int row);

    static inline const QString Caption = QStringLiteral("Search KivCards");
    static inline const QString EmptyTitle = QStringLiteral("Oooooppppppssss");
    static inline const QString EmptyText = QStringLiteral("You did not supply anything to search with!");
    static inline const QString NoJoyTitle = QStringLiteral("KivCard Search - No Joy");
    static inline const QString NoJoyText = QStringLiteral("No KivCards found with this criteria");
    // "I have found 3 KivCards containing a AND b"
    static QString foundText(qsizetype count, const QString &words);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void build();
    void layOut();
    FindScope scope() const;
    bool termGiven();
    void pressAnd();
    void pressOr();
    void pressFind();
    void pressClear();
    // Adds the term the And or Or button pressed (press), then shows it.
    void addTerm(const std::function<void()> &press);
    void termAdded();
    void hideGrid();
    void editorClosed();
    void unload();

    AppContext &m_context;
    BoardCommands &m_board;
    RefreshPause m_pause;  // while the dialog is up
    CardOpener m_openCard;
    FindCriteria m_criteria;
    FindResultModel m_model;
    bool m_unloaded = false;

    QLabel *m_instruction = nullptr;
    QRadioButton *m_this = nullptr;
    QRadioButton *m_all = nullptr;
    QLineEdit *m_term = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_and = nullptr;
    QPushButton *m_or = nullptr;
    QPushButton *m_clear = nullptr;
    QLabel *m_criteriaLabel = nullptr;
    QTableView *m_grid = nullptr;
};
