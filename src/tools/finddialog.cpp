/*
 * Searches the cards for words and shows the hits in a grid, from which a card opens in the
 * editor. The user builds criteria term by term with And and Or; Find adds the last term and runs
 * FindSearch over either the displayed date or all cards. FindResultModel holds the hits and
 * relabels its columns by the scope searched. Each handler runs as its own CommandRunner step. The
 * refresh pause taken on load is ended once in unload(). Opening a card disables the dialog until
 * the editor object is destroyed, and then the search runs again.
 */
#include "tools/finddialog.h"

#include "board/boardcommands.h"
#include "board/commandrunner.h"
#include "board/boardgeometry.h"
#include "common/busypointer.h"
#include "common/dialogfit.h"
#include "common/dialogs.h"
#include "common/errorreport.h"
#include "store/appcontext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

// The grid ------------------------------------------------------------------

void FindResultModel::setHits(const QList<FindHit> &hits, FindScope scope)
{
    // A full reset, because both the rows and the meaning of columns Second to Fourth change with
    // the scope.
    beginResetModel();
    m_hits = hits;
    m_scope = scope;
    endResetModel();
}

// Keeps the previous scope, so the headers stay as they were while the grid is empty.
void FindResultModel::clear() { setHits({}, m_scope); }

// A flat table, so a valid parent index has no rows or columns.
int FindResultModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_hits.size()); }

int FindResultModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant FindResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_hits.size())
        return {};
    const FindHit &hit = m_hits.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return index.column() == Panel ? int(Qt::AlignCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // With AllDates, Second shows the start date and the fields shift one column right, so kiv5 is
    // not shown. For the displayed date, the date is implied and kiv3 to kiv5 fill Second to
    // Fourth.
    const bool allDates = m_scope == FindScope::AllDates;
    switch (index.column()) {
    case Panel: return hit.panel;
    case Second: return allDates ? QLocale::system().toString(hit.start, QLocale::ShortFormat) : hit.kiv3;
    case Third: return allDates ? hit.kiv3 : hit.kiv4;
    case Fourth: return allDates ? hit.kiv4 : hit.kiv5;
    case Ref: return hit.ref;
    // Ref and Colour are hidden in the grid, but their values are still served.
    case Colour: return qint64(hit.colour);
    default: return {};
    }
}

QVariant FindResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and roles other than display fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const bool allDates = m_scope == FindScope::AllDates;
    switch (section) {
    case Panel: return QStringLiteral("Panel");
    // The labels shift with the same scope rule as data().
    case Second: return allDates ? QStringLiteral("Dated") : QStringLiteral("Field1");
    case Third: return allDates ? QStringLiteral("Field1") : QStringLiteral("Field2");
    case Fourth: return allDates ? QStringLiteral("Field2") : QStringLiteral("Field3");
    case Ref: return QStringLiteral("Ref");
    case Colour: return QStringLiteral("Colour");
    default: return {};
    }
}

// The dialog ----------------------------------------------------------------

namespace {

const QString LoadOperation = QStringLiteral("Find Form Load");
const QString FindOperation = QStringLiteral("Find Button Clicked");
const QString AndOperation = QStringLiteral("Find - And Clicked");
const QString OrOperation = QStringLiteral("Find - Or Clicked");
const QString ClearOperation = QStringLiteral("Find Clear Clicked");
const QString SearchOperation = QStringLiteral("Find - Lets Search");
const QString DisplayOperation = QStringLiteral("Find Display");
const QString UnloadOperation = QStringLiteral("Form Unload");
const QString ResizeOperation = QStringLiteral("Find Form Resize");
const QString AddTermOperation = QStringLiteral("Find Valid Combination");

// The dialog's size, in twips.
constexpr int DialogWidth = 7200;
constexpr int DialogHeight = 7800;

}  // namespace

QString FindDialog::foundText(qsizetype count, const QString &words)
{
    return QStringLiteral("I have found ") + QString::number(count)
           + (count == 1 ? QStringLiteral(" KivCard") : QStringLiteral(" KivCards")) + QStringLiteral(" containing ")
           + words;
}

FindDialog *FindDialog::open(AppContext &context, BoardCommands &board, CardOpener openCard, QWidget *parent)
{
    auto *dialog = new FindDialog(context, board, std::move(openCard), parent);
    // The dialog deletes itself when it closes, so the returned pointer is not valid after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

FindDialog::FindDialog(AppContext &context, BoardCommands &board, CardOpener openCard, QWidget *parent)
    : QDialog(parent), m_context(context), m_board(board), m_openCard(std::move(openCard))
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(Caption);
    // Modeless in that the card editor opens over it, but the board and the
    // main window take no input while it is up.
    setWindowModality(Qt::ApplicationModal);
    build();
    // The refresh pause is taken inside a command step, and only unload() ends it.
    CommandRunner(m_context, m_board).step(LoadOperation, [this] { m_pause = m_board.pauseRefresh(); });
}

void FindDialog::build()
{
    m_instruction = new QLabel(QStringLiteral("Please indicate whether your search is for the day ")
                                   + QStringLiteral("displayed, or for all KivCards, and enter your search."),
                               this);
    m_instruction->setObjectName(QStringLiteral("lblMain"));
    m_instruction->setWordWrap(true);
    m_this = new QRadioButton(QStringLiteral("Search the displayed date only"), this);
    m_this->setObjectName(QStringLiteral("optThis"));
    m_all = new QRadioButton(QStringLiteral("Search through ALL KivCards"), this);
    m_all->setObjectName(QStringLiteral("optAll"));
    // All KivCards is the starting scope, and resizeEvent() selects it again on every resize.
    m_all->setChecked(true);
    m_term = new QLineEdit(this);
    m_term->setObjectName(QStringLiteral("txtMain"));
    m_find = new QPushButton(QStringLiteral("Find"), this);
    m_find->setObjectName(QStringLiteral("cmdMain"));
    // Find is the default button. And, Or and Clear are not auto-default, so Enter in the term box
    // goes to Find.
    m_find->setDefault(true);
    m_and = new QPushButton(QStringLiteral("And"), this);
    m_and->setObjectName(QStringLiteral("cmdAnd"));
    m_and->setAutoDefault(false);
    m_or = new QPushButton(QStringLiteral("Or"), this);
    m_or->setObjectName(QStringLiteral("cmdOr"));
    m_or->setAutoDefault(false);
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    m_clear->setObjectName(QStringLiteral("cmdClear"));
    m_clear->setToolTip(QStringLiteral("Clear the Current Criteria"));
    m_clear->setAutoDefault(false);
    m_criteriaLabel = new QLabel(this);
    m_criteriaLabel->setObjectName(QStringLiteral("lblCriteria"));
    m_criteriaLabel->setWordWrap(true);
    m_criteriaLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("MSHFlexGrid1"));
    m_grid->setModel(&m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->hide();

    // Picking a scope moves the focus back to the term box.
    connect(m_this, &QRadioButton::clicked, m_term, [this] { m_term->setFocus(); });
    connect(m_all, &QRadioButton::clicked, m_term, [this] { m_term->setFocus(); });
    connect(m_and, &QPushButton::clicked, this, &FindDialog::pressAnd);
    connect(m_or, &QPushButton::clicked, this, &FindDialog::pressOr);
    connect(m_find, &QPushButton::clicked, this, &FindDialog::pressFind);
    connect(m_clear, &QPushButton::clicked, this, &FindDialog::pressClear);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
    // Enter on a row opens its card, as a click does (not the default Find).
    m_grid->installEventFilter(this);

    const TwipScale scale = TwipScale::forDevice(*this);
    // The first resize triggers resizeEvent(), which lays out every control.
    resize(scale.toPixels(QSize(DialogWidth, DialogHeight)));
}

void FindDialog::layOut()
{
    const TwipScale scale = TwipScale::forDevice(*this);
    // Width and height are converted to twips, so the positions below are worked out against the
    // dialog's current size.
    const int w = int(scale.toTwipsX(width()));
    const int h = int(scale.toTwipsY(height()));
    const auto place = [&scale](QWidget *widget, int left, int top, int width, int height) {
        widget->setGeometry(scale.toPixels(QRectF(left, top, width, height)));
    };
    place(m_instruction, 500, 120, w - 1200, 500);
    place(m_this, 500, 700, 3800, 300);
    place(m_all, 500, 1050, 3800, 300);
    // The three small buttons sit in a row about the middle. For example, w = 7200 gives centre
    // 3600, so And is at 2730, Or at 3350 and Clear at 3970 twips.
    const int centre = w / 2;
    place(m_and, centre - 870, h - 1800, 500, 300);
    place(m_or, centre - 250, h - 1800, 500, 300);
    place(m_clear, centre + 370, h - 1800, 500, 300);
    place(m_term, 500, h - 1500, w - 2700, 310);
    place(m_find, w - 2000, h - 1500, 1200, 375);
    place(m_criteriaLabel, 500, 2130, 4000, 975);
    // The grid takes the remaining height. With h = 7800 it is 2750 twips tall, starting at top
    // 3150.
    place(m_grid, 500, 3150, w - 1000, h - 5050);
    m_grid->setColumnWidth(FindResultModel::Panel, scale.toPixelsX(700));
    m_grid->setColumnWidth(FindResultModel::Second, scale.toPixelsX(1050));
    m_grid->setColumnWidth(FindResultModel::Third, scale.toPixelsX(1200));
    m_grid->setColumnWidth(FindResultModel::Fourth, scale.toPixelsX(1200));
    // Ref and Colour are carried, not seen.
    m_grid->setColumnHidden(FindResultModel::Ref, true);
    m_grid->setColumnHidden(FindResultModel::Colour, true);
    DialogFit::fit(this);
}

void FindDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    CommandRunner(m_context, m_board).step(ResizeOperation, [this] {
        layOut();
        // Every resize also resets the scope to All KivCards and puts the focus in the term box.
        m_all->setChecked(true);
        m_term->setFocus();
    });
}

FindScope FindDialog::scope() const
{
    return m_this->isChecked() ? FindScope::DisplayedDate : FindScope::AllDates;
}

bool FindDialog::termGiven()
{
    // An empty term shows the empty-term message and gives false. A term of spaces is not empty,
    // so it passes.
    if (!m_term->text().isEmpty())
        return true;
    m_context.dialogs.message(EmptyTitle, EmptyText);
    return false;
}

void FindDialog::hideGrid()
{
    if (m_grid->isVisible())
        m_grid->hide();
}

void FindDialog::addTerm(const std::function<void()> &press)
{
    // A term that cannot be added leaves the next one joined with AND.
    if (!CommandRunner(m_context, m_board).step(AddTermOperation, press)) {
        // step() returned false, meaning press did not finish, so the pending Or is dropped here.
        m_criteria.clearOr();
        return;
    }
    termAdded();
}

void FindDialog::termAdded()
{
    // The label shows the whole criteria so far, and the dialog is refitted to it. Any grid
    // showing is hidden, because its hits belong to the older criteria.
    m_criteriaLabel->setText(m_criteria.words());
    DialogFit::fit(this);
    m_term->clear();
    m_term->setFocus();
    hideGrid();
}

void FindDialog::pressAnd()
{
    CommandRunner(m_context, m_board).step(AndOperation, [this] {
        // With an empty term, And also drops a pending Or, whereas Or only refocuses.
        if (!termGiven()) {
            m_criteria.clearOr();
            m_term->setFocus();
            return;
        }
        addTerm([this] { m_criteria.pressAnd(m_term->text(), scope(), m_board.displayedDate()); });
    });
}

void FindDialog::pressOr()
{
    CommandRunner(m_context, m_board).step(OrOperation, [this] {
        if (!termGiven()) {
            m_term->setFocus();
            return;
        }
        addTerm([this] { m_criteria.pressOr(m_term->text(), scope(), m_board.displayedDate()); });
    });
}

void FindDialog::pressFind()
{
    bool search = false;
    // search is set inside the step, so letsSearch() runs as a separate step after this one has
    // ended.
    CommandRunner(m_context, m_board).step(FindOperation, [this, &search] {
        if (!termGiven()) {
            // Find with an empty term closes the dialog after the empty-term message.
            close();
            return;
        }
        // The term still in the box becomes the last term, and then the whole criteria are shown.
        m_criteria.pressFind(m_term->text(), scope(), m_board.displayedDate());
        m_criteriaLabel->setText(m_criteria.words());
        m_term->clear();
        search = true;
    });
    if (search)
        letsSearch(Origin::FindButton);
}

void FindDialog::pressClear()
{
    CommandRunner(m_context, m_board).step(ClearOperation, [this] {
        m_criteria.clear();
        m_term->clear();
        m_criteriaLabel->clear();
        hideGrid();
        m_term->setFocus();
    });
}

void FindDialog::letsSearch(Origin origin)
{
    const bool ok = CommandRunner(m_context, m_board).step(SearchOperation, [this, origin] {
        // The scope is read once, so the model labels the hits with the scope that was actually
        // searched.
        const FindScope searched = scope();
        QList<FindHit> hits;
        {
            // The busy pointer covers only the database search, not the messages after it.
            const BusyPointer busy;
            hits = FindSearch::run(m_context.db, m_criteria, searched, m_board.displayedDate());
        }
        if (hits.isEmpty()) {
            m_model.clear();
            m_grid->hide();
            m_context.dialogs.message(NoJoyTitle, NoJoyText);
        } else {
            m_model.setHits(hits, searched);
            layOut();
            m_grid->show();
            // The count message appears only after a Find; a rerun after the editor closes updates
            // the grid silently.
            if (origin == Origin::FindButton)
                m_context.dialogs.message(QString(), foundText(hits.size(), m_criteria.words()));
        }
        // The pending Or is dropped both here and after a failed step, so the next term starts
        // joined with AND.
        m_criteria.clearOr();
    });
    if (!ok)
        m_criteria.clearOr();
}

bool FindDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Keys other than Return and Enter, and Enter with no current row, pass on to the base
        // class.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_grid->currentIndex().isValid()) {
            openRow(m_grid->currentIndex().row());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FindDialog::openRow(int row)
{
    CommandRunner(m_context, m_board).step(DisplayOperation, [this, row] {
        // A row out of range or no opener does nothing, and an opener that returns null leaves the
        // dialog enabled.
        if (row < 0 || row >= m_model.rowCount() || !m_openCard)
            return;
        const FindHit &hit = m_model.hit(row);
        QObject *editor = m_openCard(hit.ref);
        if (!editor)
            return;
        // The dialog stays disabled while the editor exists; the editor's destroyed signal
        // re-enables it.
        setEnabled(false);
        connect(editor, &QObject::destroyed, this, &FindDialog::editorClosed);
    });
}

void FindDialog::editorClosed()
{
    setEnabled(true);
    raise();
    activateWindow();
    // Runs the search again so the grid reflects the edited card, without the count message.
    letsSearch(Origin::EditorClosed);
}

void FindDialog::unload()
{
    // Both closeEvent() and reject() call this, and one close can pass through both, so the flag
    // keeps the pause from being ended twice.
    if (m_unloaded)
        return;
    m_unloaded = true;
    CommandRunner(m_context, m_board).step(UnloadOperation, [this] {
        m_criteria.clear();
        m_pause.end();
        m_board.backAtBoard();
    });
}

void FindDialog::closeEvent(QCloseEvent *event)
{
    unload();
    QDialog::closeEvent(event);
}

void FindDialog::reject()
{
    // unload() runs before the base reject(), so the pause has already ended when the dialog
    // closes.
    unload();
    QDialog::reject();
}
