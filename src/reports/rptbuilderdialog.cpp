/*
 * Runs the modeless report builder window. The constructor builds the widgets inside one group box
 * and pauses the board's refresh until the dialog finishes, then fills the field list and any
 * saved query. Picking a field adds it to m_choice, and showChoice redraws the user and system
 * views and the CSV box. OK has ReportBuilder build a query, then writes a CSV file or runs the
 * query and hands a Report to the print preview. Exit stores or clears the saved query, then
 * closes. Load, choose and resize run inside CommandRunner steps; OK and Exit send KivErrors to
 * handleClickError.
 */
#include "reports/rptbuilderdialog.h"

#include "board/boardcommands.h"
#include "board/commandrunner.h"
#include "board/boardgeometry.h"
#include "board/boardlayout.h"
#include "board/periods.h"
#include "common/dialogfit.h"
#include "common/dialogs.h"
#include "common/errorreport.h"
#include "reports/csvwriter.h"
#include "reports/dayreports.h"
#include "reports/printdialogs.h"
#include "store/appcontext.h"
#include "store/orgsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QSqlQuery>

namespace {

const QString ChooseOperation = QStringLiteral("Report Builder");
const QString ClickOperation = QStringLiteral("Report Builder Click");
const QString LoadOperation = QStringLiteral("Report Builder Load");
const QString ResizeOperation = QStringLiteral("Report Builder Resize");

QString instructionText()
{
    return QStringLiteral("Use this form to create your own reports,"
                          " simply select as many fields as you like"
                          " from the drop down list.")
           + QStringLiteral("\r\n")
           + QStringLiteral(" The report will be produced in your"
                            " selection order this will also be"
                            " dependent on the Date and Removed check boxes.");
}

}  // namespace

RptBuilderDialog::RptBuilderDialog(AppContext &context, BoardCommands &board, PrintDialogs &printDialogs,
                                   QWidget *parent)
    : QDialog(parent), m_context(context), m_board(board), m_printDialogs(printDialogs)
{
    setObjectName(QStringLiteral("frmRptBuilder"));
    setWindowTitle(Caption);
    // The pause is held until the finished handler below ends it.
    m_pause = m_board.pauseRefresh();
    setModal(false);

    m_frame = new QGroupBox(QStringLiteral("Report Builder"), this);
    m_frame->setObjectName(QStringLiteral("fraRptB"));
    m_instructions = new QLabel(instructionText(), m_frame);
    m_instructions->setObjectName(QStringLiteral("lblRptB"));
    m_instructions->setWordWrap(true);
    m_useDate = new QCheckBox(QStringLiteral("Use Date Criteria"), m_frame);
    m_useDate->setObjectName(QStringLiteral("chkDate"));
    m_useDate->setChecked(true);
    m_removed = new QCheckBox(QStringLiteral("Include Removed Cards"), m_frame);
    m_removed->setObjectName(QStringLiteral("chkRem"));
    m_dates = new QComboBox(m_frame);
    m_dates->setObjectName(QStringLiteral("cboDate"));
    m_dates->addItems(BuilderFields::criteria());
    m_dates->setCurrentIndex(0);
    m_fieldList = new QComboBox(m_frame);
    m_fieldList->setObjectName(QStringLiteral("cboRptB"));
    m_saveQuery = new QCheckBox(QStringLiteral("Save Query"), m_frame);
    m_saveQuery->setObjectName(QStringLiteral("chkSaveQry"));
    m_group = new QCheckBox(QStringLiteral("Group The Report"), m_frame);
    m_group->setObjectName(QStringLiteral("chkGroup"));
    m_group->setToolTip(QStringLiteral("Cause a page throw on change of first column"));
    m_group->setChecked(true);
    m_supress = new QCheckBox(QStringLiteral("Supress Col 1"), m_frame);
    m_supress->setObjectName(QStringLiteral("chkSupress"));
    m_supress->setToolTip(QStringLiteral("Use in conjunction with Group to hide column 1"));
    m_supress->setChecked(true);
    m_csvFile = new QCheckBox(QStringLiteral("Save as a CSV File"), m_frame);
    m_csvFile->setObjectName(QStringLiteral("chkCsv"));
    m_usrView = new QLabel(m_frame);
    m_usrView->setObjectName(QStringLiteral("lblUsrView"));
    m_usrView->setWordWrap(true);
    m_sysView = new QLabel(m_frame);
    m_sysView->setObjectName(QStringLiteral("lblSysview"));
    m_sysView->hide();

    // Index 0 is Exit, 1 is OK and 2 is Clear, both here and in every connect and in layOut.
    const QStringList captions{QStringLiteral("Exit"), QStringLiteral("OK"), QStringLiteral("Clear")};
    for (int index = 0; index < captions.size(); ++index) {
        auto *button = new QPushButton(captions.at(index), m_frame);
        button->setObjectName(QStringLiteral("cmdMain%1").arg(index));
        m_buttons << button;
    }
    m_buttons.at(1)->setDefault(true);
    m_buttons.at(2)->setToolTip(QStringLiteral("Use this button to Clear the Custom Report"));
    // Tab order runs OK, then Exit, then Clear.
    setTabOrder(m_buttons.at(1), m_buttons.at(0));
    setTabOrder(m_buttons.at(0), m_buttons.at(2));

    // The date combo is shown only while the date criterion is ticked. The box starts ticked, so
    // the combo starts visible.
    connect(m_useDate, &QCheckBox::toggled, m_dates, &QWidget::setVisible);
    connect(m_fieldList, &QComboBox::activated, this, &RptBuilderDialog::chooseField);
    connect(m_buttons.at(0), &QPushButton::clicked, this, &RptBuilderDialog::exitDialog);
    connect(m_buttons.at(1), &QPushButton::clicked, this, &RptBuilderDialog::ok);
    connect(m_buttons.at(2), &QPushButton::clicked, this, &RptBuilderDialog::clearChoice);
    // Closing, by Exit or by the window's own means, brings the refresh back.
    connect(this, &QDialog::finished, this, [this] {
        m_pause.end();
        m_board.backAtBoard();
    });

    const TwipScale scale = TwipScale::forDevice(*this);
    resize(scale.toPixels(QSize(WidthTwips, HeightTwips)));
    // Loaded last, because load fills widgets made above.
    load();
}

RptBuilderDialog::~RptBuilderDialog() = default;

RptBuilderDialog *RptBuilderDialog::open(AppContext &context, BoardCommands &board, PrintDialogs &printDialogs,
                                         QWidget *parent)
{
    auto *dialog = new RptBuilderDialog(context, board, printDialogs, parent);
    // The dialog deletes itself on close, so the returned pointer must not be kept past that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

void RptBuilderDialog::load()
{
    CommandRunner(m_context, m_board).step(LoadOperation, [this] {
        const QList<FieldAlias> aliases = OrgSettingsStore::load(m_context.db).aliases;
        m_fields = BuilderFields::list(aliases, m_context.session.colourWord());
        // The combo gets the fields in m_fields order, so a combo index is an m_fields index,
        // which chooseField relies on.
        for (const BuilderField &field : m_fields)
            m_fieldList->addItem(field.text);
        // No entry starts selected, so picking the first entry still emits activated.
        m_fieldList->setCurrentIndex(-1);
        if (const auto saved = SavedReportQueries::load(m_context.db, m_context.session.userId)) {
            m_saveQuery->setChecked(true);
            m_choice.load(*saved);
        }
        showChoice();
    });
}

BuilderOptions RptBuilderDialog::options() const
{
    BuilderOptions options;
    options.useDate = m_useDate->isChecked();
    // An empty date combo reports -1, which is taken as criterion 0.
    options.criterion = std::max(0, m_dates->currentIndex());
    options.includeRemoved = m_removed->isChecked();
    options.group = m_group->isChecked();
    options.supress = m_supress->isChecked();
    options.csvFile = m_csvFile->isChecked();
    return options;
}

void RptBuilderDialog::showChoice()
{
    m_usrView->setText(m_choice.usrView());
    m_sysView->setText(m_choice.sysView());
    DialogFit::fit(this);
    // A choice that cannot be printed is written to a CSV file: the box says so.
    const bool onlyCsv = m_choice.onlyCsv();
    // A disabled box means the last choice was CSV-only. The tick changes only when that state
    // flips. Entering CSV-only ticks the box and leaving it unticks it; otherwise the user's own
    // tick stands.
    const bool wasOnlyCsv = !m_csvFile->isEnabled();
    if (onlyCsv != wasOnlyCsv)
        m_csvFile->setChecked(onlyCsv);
    m_csvFile->setEnabled(!onlyCsv);
    m_csvFile->setToolTip(onlyCsv ? CsvOnlyTip : QString());
}

void RptBuilderDialog::chooseField(int index)
{
    if (index < 0 || index >= m_fields.size())
        return;
    // Captures by reference, so index and this are used inside the step, which runs before this
    // method returns.
    CommandRunner(m_context, m_board).step(ChooseOperation, [&] {
        // The colour table is made ready before each choice is added.
        ColourTable::ensure(m_context.db, m_context.session.iconPath);
        if (m_choice.choose(m_fields.at(index)) == ReportChoice::Result::AlreadySelected) {
            m_context.dialogs.message(ReportChoice::AlreadySelectedTitle, ReportChoice::AlreadySelectedText);
            m_fieldList->setFocus();
        }
        showChoice();
    });
}

void RptBuilderDialog::clearChoice()
{
    m_choice.clear();
    showChoice();
    m_fieldList->setFocus();
}

void RptBuilderDialog::handleClickError(const KivError &error)
{
    // Write failures come as DiskFull or PermissionDenied (as writeFailure makes them) or as
    // PathAccessError. Too long a saved query comes as ValueRejected. Anything else is reported
    // under the click operation.
    if (error.number() == ErrorNumber::PermissionDenied) {
        m_context.dialogs.message(Caption, joinLines({QStringLiteral("Can't create the file. The file may already be in use."),
                                                      QStringLiteral("If it is, close it and try again, or try a different name")}));
        return;
    }
    if (error.number() == ErrorNumber::PathAccessError || error.number() == ErrorNumber::DiskFull) {
        // The file was refused (a project's name) or did not fit: said as it is.
        m_context.dialogs.message(Caption, error.description(), MessageIcon::Warning);
        return;
    }
    if (error.number() == ErrorNumber::ValueRejected) {
        m_context.dialogs.message(Caption, joinLines({QStringLiteral("Sorry this is too many fields to store"),
                                                      QStringLiteral("Try selecting fewer fields")}));
        return;
    }
    ErrorReport(m_context).report(error, ClickOperation);
}

void RptBuilderDialog::ok()
{
    // An empty system view means no field has been chosen yet.
    if (m_choice.sysView().isEmpty()) {
        m_context.dialogs.message(ReportBuilder::NothingChosenTitle, ReportBuilder::NothingChosenText);
        m_fieldList->setFocus();
        return;
    }
    try {
        const QDate displayed = m_board.displayedDate();
        const BuilderOptions chosen = options();
        const BoardDocument &document = m_context.document;
        // The query depends on the board's displayed date and on the document's ignorePanel1
        // option, not only on the choice.
        const BuilderQuery query = ReportBuilder::build(m_context.db.dialect(), m_choice, chosen, displayed, document.options.ignorePanel1);
        if (query.output == BuilderOutput::Csv) {
            writeCsv(query);
            return;
        }
        QSqlQuery rows = m_context.db.exec(query.query.sql, query.query.values);
        ReportData data = ReportData::fromQuery(rows);
        // An empty result shows the same no-cards text as the day reports, and no preview opens.
        if (data.isEmpty()) {
            m_context.dialogs.message(ReportBuilder::Title, DayReports::NoCardsText);
            return;
        }
        const ProjectSettings &settings = m_context.session.settings;
        const QString boardTitle = BoardLayout::titleFor(settings.systemName, settings.useDate,
                                                         Periods::viewText(document.periodView(), displayed));
        // The report is shared with the preview, which can outlive this dialog.
        auto report = std::make_shared<Report>(ReportBuilder::makeReport(
            query, m_choice, chosen, std::move(data), ReportBuilder::title(boardTitle, chosen)));
        m_printDialogs.preview(report);
    } catch (const KivError &error) {
        handleClickError(error);
    }
}

void RptBuilderDialog::writeCsv(const BuilderQuery &query)
{
    // Checked before asking for a name, so an empty result never prompts for a file.
    if (!ReportBuilder::hasRows(m_context.db, query)) {
        m_context.dialogs.message(ReportBuilder::Title, DayReports::NoCardsText);
        return;
    }
    const auto path = m_context.dialogs.saveFile(
        {QStringLiteral("Save Report As CSV"), QStringLiteral("CSV Files (*.csv)|*.csv"), QString()});
    // No path means the user cancelled the save dialog.
    if (!path) {
        m_context.dialogs.message(QString(), CsvAbandonedText);
        return;
    }
    CsvExport::write(m_context.db, query.query, query.csvHeader, *path);
    m_context.dialogs.message(Caption, csvWrittenText(*path), MessageIcon::Information);
}

QString RptBuilderDialog::csvWrittenText(const QString &path)
{
    return QStringLiteral("The CSV file has been saved as:\r\n") + QDir::toNativeSeparators(path);
}

void RptBuilderDialog::exitDialog()
{
    try {
        std::optional<SavedReportQuery> saved;
        // Without a tick, or with nothing chosen, saved stays empty, and store is then given no
        // query.
        if (m_saveQuery->isChecked() && !m_choice.usrView().isEmpty())
            saved = SavedReportQuery{m_choice.effectiveCount(), m_choice.sysView(), m_choice.usrView()};
        SavedReportQueries::store(m_context.db, m_context.session.userId, saved);
    } catch (const KivError &error) {
        handleClickError(error);
    }
    // Closes even after a store error. The close finishes the dialog, so the finished handler ends
    // the pause and returns to the board.
    close();
}

void RptBuilderDialog::keyPressEvent(QKeyEvent *event)
{
    // Exit is the cancel button: Escape presses it, saved query and all.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        exitDialog();
        return;
    }
    QDialog::keyPressEvent(event);
}

void RptBuilderDialog::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first so width() and height() below are the new size.
    QDialog::resizeEvent(event);
    CommandRunner(m_context, m_board).step(ResizeOperation, [this] { layOut(); });
}

void RptBuilderDialog::layOut()
{
    const TwipScale scale = TwipScale::forDevice(*this);
    // The window's pixel size is worked in twips so the fixed offsets below match the design's
    // units.
    const int w = int(scale.toTwipsX(width()));
    const int h = int(scale.toTwipsY(height()));
    const auto place = [&scale](QWidget *widget, int left, int top, int width, int height) {
        // Widths and heights below zero become zero, for example the instructions' w - 800 on a
        // window under 800 twips wide.
        widget->setGeometry(scale.toPixels(QRectF(left, top, std::max(0, width), std::max(0, height))));
    };
    place(m_frame, 0, 0, w, h);
    place(m_instructions, 320, 500, w - 800, 1000);
    place(m_useDate, 320, 1500, 2000, 300);
    place(m_removed, w / 2, 1500, 2500, 300);
    place(m_dates, 300, 2000, 1750, 315);
    place(m_csvFile, 320, 2450, 2800, 250);
    place(m_fieldList, w / 2 - 800, 2000, 1500, 315);
    place(m_saveQuery, w / 2 + 1000, 1950, 1600, 200);
    place(m_group, w / 2 + 1000, 2200, 1600, 200);
    place(m_supress, w / 2 + 1000, 2450, 1600, 200);
    place(m_usrView, 320, h - 1800, w - 800, 1000);
    place(m_sysView, 320, h - 1500, w - 800, 1000);
    // Buttons are placed from the right edge. On a 7800-twip window, Exit is at 6050, OK at 4300
    // and Clear at 2550, so Clear, OK, Exit read left to right.
    for (int index = 0; index < m_buttons.size(); ++index)
        place(m_buttons.at(index), w - (index + 1) * 1750, h - 800, 1000, 375);
    DialogFit::fit(this);
}
