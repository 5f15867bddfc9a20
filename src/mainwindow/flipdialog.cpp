/*
 * Builds the re-analyse dialog by hand, filling the combo box with field captions and keeping each
 * field's column as item data. open refuses while the board is already flipped; otherwise it shows
 * the dialog modeless and self-deleting. Resizing lays the controls out in twips converted to
 * pixels. OK stores the chosen column as the document's flip field and runs ReanalyseBoard over
 * MainBoard. MainBoard is an adapter that hands the re-analysis the main board's refresh, panel
 * count, headings and return to the board. Each step runs under CommandRunner with its own
 * operation name.
 */
#include "mainwindow/flipdialog.h"

#include "board/boardcommands.h"
#include "board/boardgeometry.h"
#include "board/commandrunner.h"
#include "common/dialogfit.h"
#include "common/dialogs.h"
#include "common/errorreport.h"
#include "store/appcontext.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

// The main window's board as the board a re-analysis regroups.
class MainBoard : public ReanalyseBoard::Board {
public:
    // Holds only a reference to the board; it lives on the stack of okClicked for the one
    // re-analysis run.
    explicit MainBoard(BoardCommands &board) : m_board(board) {}
    bool refreshBoard() override { return m_board.refreshBoard(); }
    // The panel count handed over is the board's highest panel number.
    int panelCount() const override { return m_board.highestPanel(); }
    void setHeading(int panel, const QString &heading) override { m_board.setPanelHeading(panel, heading); }
    void backAtBoard() override { m_board.backAtBoard(); }

private:
    BoardCommands &m_board;
};

}  // namespace

FlipDialog::FlipDialog(AppContext &context, BoardCommands &board, QWidget *parent)
    : QDialog(parent), m_context(context), m_board(board)
{
    setObjectName(QStringLiteral("frmFlip"));
    setWindowTitle(QStringLiteral("Re Analyse the Data"));
    m_frame = new QGroupBox(QStringLiteral("Re Analyse"), this);
    m_frame->setObjectName(QStringLiteral("fraFlip"));
    m_label = new QLabel(m_frame);
    m_label->setObjectName(QStringLiteral("lblFlip"));
    m_label->setWordWrap(true);
    m_fieldBox = new QComboBox(m_frame);
    m_fieldBox->setObjectName(QStringLiteral("cboFlip"));
    m_fieldBox->setEditable(false);  // a choice from the list only
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdFlip0"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdFlip1"));
    m_ok->setDefault(true);
    setTabOrder(m_fieldBox, m_cancel);
    setTabOrder(m_cancel, m_ok);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &FlipDialog::okClicked);

    const TwipScale scale = TwipScale::forDevice(*this);
    // The size is fixed from the twip constants, converted for this dialog's device resolution.
    setFixedSize(scale.toPixels(QSize(WidthTwips, HeightTwips)));

    // The refresh stays off until the user is back at the board.
    CommandRunner(m_context, m_board).run(LoadOperation, [&] {
        m_fields = ReanalyseBoard::fieldList(m_context.db);
        for (const FlipFieldEntry &entry : m_fields)
            m_fieldBox->addItem(entry.caption, entry.column);
        // No entry is selected at first, so OK without a choice reaches the nothing-chosen message
        // rather than running with a default field.
        m_fieldBox->setCurrentIndex(-1);
        m_label->setText(joinLines({QStringLiteral("You can use the drop down list below to select a field"),
                                    QStringLiteral("to re analyse your data. Note the changes are only temporary."),
                                    QStringLiteral("To restore your work re open the project.")}));
    }, AfterCommand::Nothing);
}

FlipDialog *FlipDialog::open(AppContext &context, BoardCommands &board)
{
    if (context.document.flipMode()) {
        context.dialogs.message(ReanalyseBoard::DeniedTitle, ReanalyseBoard::deniedText());
        return nullptr;
    }
    QWidget *parent = board.dialogParent();
    auto *dialog = new FlipDialog(context, board, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Centred over the main window (or the screen).
    const QRect over = parent ? parent->frameGeometry()
                              : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect());
    // Moves the dialog so its centre meets the centre of the parent's frame or of the primary
    // screen. With neither, the rect is invalid and the position is left to the window system.
    if (over.isValid())
        dialog->move(over.center() - dialog->rect().center());
    dialog->show();
    return dialog;
}

void FlipDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    CommandRunner(m_context, m_board).step(ResizeOperation, [this] {
        const TwipScale scale = TwipScale::forDevice(*this);
        const int width = int(scale.toTwipsX(this->width()));
        const int height = int(scale.toTwipsY(this->height()));
        // The frame keeps 50 twips at left, right and top, and ends 750 twips above the bottom,
        // clear of the buttons placed at height - 500.
        m_frame->setGeometry(scale.toPixels(QRectF(50, 50, width - 100, height - 800)));
        m_label->setGeometry(scale.toPixels(QRectF(200, 700, width - 400, 900)));
        m_fieldBox->move(scale.toPixels(QPointF(width / 2 - 500, height / 2)));
        m_fieldBox->resize(scale.toPixels(QSize(2000, 315)));
        const QList<QPushButton *> buttons{m_cancel, m_ok};
        for (int i = 0; i < buttons.size(); ++i)
            buttons.at(i)->setGeometry(scale.toPixels(QRectF(width - (i + 1) * 1500, height - 500, 1095, 375)));
        DialogFit::fit(this);
    });
}

void FlipDialog::okClicked()
{
    CommandRunner(m_context, m_board).runDeciding(ClickOperation, [this] {
        const int index = m_fieldBox->currentIndex();
        // Both a selected index and non-empty text are required, so an entry whose caption is
        // empty also counts as nothing chosen.
        if (index < 0 || m_fieldBox->currentText().isEmpty()) {
            m_context.dialogs.message(NothingChosenTitle, NothingChosenText);
            return AfterCommand::Resume;
        }
        // The column comes from the list, never from typed text.
        m_context.document.setFlipField(m_fieldBox->itemData(index).toString());
        // The dialog hides before the re-analysis regroups and redraws the board.
        hide();
        MainBoard board(m_board);
        ReanalyseBoard(m_context, board).run();
        return AfterCommand::Nothing;
    });
    // Reached after either branch, so the dialog closes even when nothing was chosen. When opened
    // through open, WA_DeleteOnClose makes done() delete it.
    accept();
}
