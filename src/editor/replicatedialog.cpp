/*
 * Builds and drives the modal Replicate dialog. build lays out every control in twips scaled for
 * the device, and choose keeps the chosen option and the number box's visibility and label in
 * step. OK hands request() to a ReplicateRun and gathers its created refs and editor colour across
 * runs. An event filter watches the number box: it refuses non-digit keys, and on a move out it
 * refuses a text that is too long. m_countRefused records such a refusal, so the OK click that
 * follows it does not also start a run.
 */
#include "editor/replicatedialog.h"

#include "board/boardgeometry.h"
#include "common/busypointer.h"
#include "common/dialogfit.h"
#include "store/appcontext.h"
#include "store/daterange.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The dialog's inner area and its controls, in twips.
constexpr int InnerWidth = 4200;
constexpr int InnerHeight = 4600;
constexpr int Left = 300;
constexpr int OptionTop = 200, OptionStep = 400, OptionWidth = 3000, RowHeight = 300;
constexpr int PickerWidth = 1335;
constexpr int CountLeft = 2200;  // the number box and its caption, right of the picker's room
constexpr int ButtonWidth = 1095, ButtonHeight = 375, ButtonStep = 1300;

}  // namespace

ReplicateDialog::ReplicateDialog(AppContext &context, const CardDraft &card, const QDate &boardDate, QWidget *parent)
    : QDialog(parent), m_context(context), m_card(card), m_boardDate(boardDate)
{
    setObjectName(QStringLiteral("frmReplicate"));
    setWindowTitle(Title);
    setModal(true);
    build();
    choose(ReplicateOption::JustOne);
}

void ReplicateDialog::build()
{
    // Every position below is in twips and goes through this one scale.
    const TwipScale twips = TwipScale::forDevice(*this);
    const auto place = [&twips](QWidget *widget, int left, int top, int width, int height) {
        widget->setGeometry(twips.toPixels(QRectF(left, top, width, height)));
    };
    setFixedSize(twips.toPixels(QSize(InnerWidth, InnerHeight)));

    for (int i = 0; i < ReplicateRules::OptionCount; ++i) {
        const ReplicateOption option = ReplicateRules::optionAt(i);
        auto *button = new QRadioButton(ReplicateRules::caption(option), this);
        // The names optRep0..optRep6 follow the option index, which optionAt maps back to the
        // enum.
        button->setObjectName(QStringLiteral("optRep%1").arg(i));
        place(button, Left, OptionTop + i * OptionStep, OptionWidth, RowHeight);
        // Each button captures its own option, so a click routes to choose with that option rather
        // than reading which button is checked.
        connect(button, &QRadioButton::clicked, this, [this, option] { choose(option); });
        m_options.at(size_t(i)) = button;
    }
    // The picker sits 600 twips below the last option: with seven options, 200 + 6 × 400 + 600 =
    // 3200.
    const int pickerTop = OptionTop + (ReplicateRules::OptionCount - 1) * OptionStep + 600;

    m_dateLabel = new QLabel(QStringLiteral("Starting "), this);
    m_dateLabel->setObjectName(QStringLiteral("lblDate"));
    // Each caption sits one row above its control.
    place(m_dateLabel, Left, pickerTop - RowHeight, 1200, RowHeight);
    // The picker starts at today; choosing WeeksAhead resets it to the card's start date.
    m_from = new QDateEdit(QDate::currentDate(), this);
    m_from->setObjectName(QStringLiteral("DTPickerRep"));
    m_from->setCalendarPopup(true);
    // This keeps the starting date inside the range a project holds. Later copies can still fall
    // past it, which outsideDates checks.
    m_from->setDateRange(DateRange::first(), DateRange::last());
    place(m_from, Left, pickerTop, PickerWidth, RowHeight);

    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("lblOccs"));
    place(m_countLabel, CountLeft, pickerTop - RowHeight, 1400, RowHeight);
    // Starts with the design text, 1; JustOne hides the box and needs no number.
    m_count = new QLineEdit(ReplicateRules::DefaultCount, this);
    m_count->setObjectName(QStringLiteral("txtOccs"));
    place(m_count, CountLeft, pickerTop, 400, RowHeight);
    // The filter sees keys and focus loss before the line edit does; see eventFilter.
    m_count->installEventFilter(this);
    // Any edit drops a standing refusal, so the next OK runs.
    connect(m_count, &QLineEdit::textEdited, this, [this] { m_countRefused = false; });

    m_warn = new QCheckBox(QStringLiteral("Warn of Conflicts"), this);
    m_warn->setObjectName(QStringLiteral("chkRep"));
    place(m_warn, Left, InnerHeight - 800, 3000, RowHeight);

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdRep0"));
    place(m_cancel, InnerWidth - ButtonStep, InnerHeight - 500, ButtonWidth, ButtonHeight);
    // Otherwise Cancel would become the default while it has focus, and Enter would cancel.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdRep1"));
    place(m_ok, InnerWidth - 2 * ButtonStep, InnerHeight - 500, ButtonWidth, ButtonHeight);
    // OK is the Enter key's button, but Enter in the number box only moves focus on (see
    // eventFilter).
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &ReplicateDialog::replicate);

    // Tab order is chained pairwise from the first option. The list names options 1 to 6 by index,
    // so it depends on OptionCount being 7.
    QWidget *previous = m_options.front();
    for (QWidget *next : std::initializer_list<QWidget *>{m_options.at(1), m_options.at(2), m_options.at(3),
                                                          m_options.at(4), m_options.at(5), m_options.at(6), m_from,
                                                          m_count, m_warn, m_ok, m_cancel}) {
        setTabOrder(previous, next);
        previous = next;
    }
}

void ReplicateDialog::choose(ReplicateOption option)
{
    m_option = option;
    // The enum's value is the button's index, so this also checks the right button when choose is
    // called from code.
    m_options.at(size_t(option))->setChecked(true);
    const bool takesCount = ReplicateRules::takesCount(option);
    m_count->setEnabled(takesCount);
    // JustOne, the only option without a count, hides and disables the box.
    m_count->setVisible(takesCount);
    m_countLabel->setText(ReplicateRules::countLabel(option));
    // Runs after the label and visibility changes, so it sees them.
    DialogFit::fit(this);
    // WeeksAhead refills the box with 6 and moves the picker to the card's own start, overwriting
    // whatever was there. The other options leave both as they were.
    if (option == ReplicateOption::WeeksAhead) {
        m_count->setText(ReplicateRules::WeeksAheadDefault);
        m_from->setDate(m_card.startDate);
    }
    // Switching options drops a standing refusal.
    m_countRefused = false;
}

ReplicateRequest ReplicateDialog::request() const
{
    // The count goes as text; ReplicateRun checks it with ReplicateRules::count.
    return {m_option, m_count->text(), m_from->date(), m_warn->isChecked()};
}

void ReplicateDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_option == ReplicateOption::JustOne)
        m_count->hide();
    DialogFit::fit(this);
}

void ReplicateDialog::replicate()
{
    // The number box has just refused to let the focus go, and said why.
    if (m_countRefused && m_count->isVisible()) {
        // The refusal is used up, so a second OK click runs.
        m_countRefused = false;
        return;
    }
    // A new run per click, given today's date as it is at the click.
    ReplicateRun run(m_context, QDate::currentDate(), m_boardDate);
    // The busy pointer lives only while the run reports busy, and it ends at the latest when this
    // method returns.
    std::optional<BusyPointer> pointer;
    run.setBusy([&pointer](bool busy) {
        if (busy)
            pointer.emplace();
        else
            pointer.reset();
    });
    const ReplicateOutcome outcome = run.run(m_card, request());
    // Refs build up across runs, since a stopped run leaves the dialog open and may still have
    // written some copies.
    m_created << outcome.created;
    // A run without a colour leaves an earlier one in place.
    if (outcome.editorColour)
        m_editorColour = outcome.editorColour;
    // Only a complete run closes the dialog; a stopped one stays open for another try.
    if (outcome.done()) {
        accept();
        return;
    }
    // Focus goes back to the number box only when the run refused its count and the box is shown.
    if (outcome.focusCount && m_count->isVisible())
        m_count->setFocus(Qt::OtherFocusReason);
}

bool ReplicateDialog::countKey(const QString &keyText)
{
    // false lets the key through; true swallows it after the beep and the message.
    if (ReplicateRules::acceptsKey(keyText))
        return false;
    m_context.dialogs.beep();
    m_context.dialogs.message(QString(), ReplicateRules::NumbersOnlyText, MessageIcon::None, MessageButtons::Ok);
    m_count->setFocus(Qt::OtherFocusReason);
    return true;
}

void ReplicateDialog::leaveCount()
{
    // Guards against re-entry while the notice is shown and focus is put back.
    if (m_leaving)
        return;
    const auto refused = ReplicateRules::leaveCount(m_count->text());
    if (!refused) {
        m_countRefused = false;
        return;
    }
    m_leaving = true;
    m_countRefused = true;
    showNotice(m_context.dialogs, *refused);
    m_count->setFocus(Qt::OtherFocusReason);
    m_leaving = false;
}

bool ReplicateDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only the visible number box is filtered, so a hidden JustOne box never refuses anything.
    if (watched == m_count && m_count->isVisible()) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Enter moves to the next control instead of pressing the default OK, so the move out
            // of the box is checked first.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                focusNextChild();
                return true;
            }
            // Keys with no text, such as arrows, pass untouched.
            if (!key->text().isEmpty() && countKey(key->text()))
                return true;
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Focus lost to another window or a popup, such as the notice this check shows, is not
            // a move out of the box, so no check runs.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                leaveCount();
        }
    }
    // Every event not swallowed above goes on to the base filter.
    return QDialog::eventFilter(watched, event);
}
