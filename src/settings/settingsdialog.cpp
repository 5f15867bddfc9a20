/*
 * A tabbed settings dialog that shows the project's stored settings, checks the user's entries as
 * they are typed and left, and saves them on OK. The constructor builds six pages of labels,
 * boxes, switches and lists, each kept in a map keyed by an index whose hundreds digit names its
 * page. load() must run before the dialog is shown: it reads the stored record into m_loaded and
 * fills every page from it and from the session settings. Focus and key events on the boxes pass
 * through eventFilter to SettingsRules checks. accept() runs those checks again in runOk, and
 * after a successful save it reloads the board.
 */
#include "settings/settingsdialog.h"

#include "board/boardcommands.h"
#include "board/commandrunner.h"
#include "board/boardgeometry.h"
#include "common/colour.h"
#include "common/dialogfit.h"
#include "common/dialogs.h"
#include "common/errorreport.h"
#include "common/kiverror.h"
#include "settings/settingsrules.h"
#include "store/appcontext.h"
#include "store/schema.h"
#include "users/userdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <utility>

namespace {

// Grid of the Panels, Colours and Time Banding pages, in twips.
constexpr int LabelLeft = 120;
constexpr int LabelTop = 180;
constexpr int LabelWidth = 2400;
constexpr int LabelHeight = 255;
constexpr int ControlLeft = 2600;
constexpr int ControlTop = 120;
constexpr int ControlWidth = 1215;
// Labels start 60 twips lower than their controls (180 against 120) and are 255 high within a
// 315-twip row, so a label's text sits level with the box beside it.
constexpr int RowHeight = 315;

// The Alias page's rows, in their fixed order.
const QStringList &aliasCaptions()
{
    // Built once on first use. The seven fixed captions come first and the card text columns
    // follow, so the Alias page's row r takes entry r - 1, and the list must hold at least
    // SettingsRules::AliasRows entries.
    static const QStringList captions = [] {
        QStringList list{QStringLiteral("Kiv_Start"),    QStringLiteral("Kiv_End"), QStringLiteral("Start_Time"),
                         QStringLiteral("End_Time"),     QStringLiteral("Owning Panel"), QStringLiteral("Removed"),
                         QStringLiteral("Completed")};
        list << Schema::cardTextColumns();
        return list;
    }();
    return captions;
}

// These operation names go to the error report and to the CommandRunner steps, so a failure shows
// which action it came from.
const QString LoadOperation = QStringLiteral("Settings Form Load");
const QString ButtonOperation = QStringLiteral("Error in Settings");

// Maps a control index to the tab that holds it: indexes under 100 are on the Panels page, and any
// other index gives its hundreds digit. For example 203 gives page 2 (Time Banding) and 501 gives
// page 5.
int pageOf(int index) { return index < 100 ? 0 : index / 100; }

}  // namespace

// The title bar has no close button, only a title, so the dialog can be left only through its
// buttons. The pages must exist before the buttons, and both must exist before the first resize
// event, because resizeEvent places m_tabs and m_cmd.
SettingsDialog::SettingsDialog(AppContext &context, BoardCommands &board, const QString &ownerCaption,
                               QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_context(context),
      m_board(board)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(ownerCaption + QStringLiteral(" Settings"));
    DialogTwips::useLayoutFont(this);
    const TwipScale scale = TwipScale::forDevice(*this);
    // The dialog has a fixed size, so the twip layout below always works from WidthTwips by
    // HeightTwips.
    setFixedSize(scale.toPixels(QSize(WidthTwips, HeightTwips)));
    buildPages();
    buildButtons();
}

// Only the exact language code "ENG" selects British spellings; any other value, including an
// empty one, selects American.
bool SettingsDialog::british() const { return m_context.session.localeLanguage == QStringLiteral("ENG"); }

QString SettingsDialog::spelt(const char *britishText, const char *american) const
{
    return QString::fromUtf8(british() ? britishText : american);
}

QWidget *SettingsDialog::page(int index) const { return m_pages.at(index); }

void SettingsDialog::place(QWidget *control, int left, int top, int width, int height)
{
    // The scale is read afresh on each call, so every control is placed with the device's current
    // twip-to-pixel ratio.
    control->setGeometry(TwipScale::forDevice(*this).toPixels(QRectF(left, top, width, height)));
}

QLabel *SettingsDialog::addLabel(int index, int pageIndex, const QString &caption)
{
    // Each add helper stores its control in its own map under the given index. A label, a box and
    // a switch can therefore share an index, and a second insert with the same index in one map
    // replaces the earlier entry.
    auto *label = new QLabel(caption, page(pageIndex));
    label->setObjectName(QStringLiteral("lblMain(%1)").arg(index));
    m_lbl.insert(index, label);
    return label;
}

QLineEdit *SettingsDialog::addBox(int index, int pageIndex)
{
    auto *box = new QLineEdit(page(pageIndex));
    box->setObjectName(QStringLiteral("txtMain(%1)").arg(index));
    // Boxes and switches are filtered so that eventFilter sees their keys, focus and clicks. Lists
    // are not filtered; they report through their activated signals.
    box->installEventFilter(this);
    m_txt.insert(index, box);
    return box;
}

QCheckBox *SettingsDialog::addSwitch(int index, int pageIndex, const QString &caption)
{
    auto *check = new QCheckBox(caption, page(pageIndex));
    check->setObjectName(QStringLiteral("chkMain(%1)").arg(index));
    check->installEventFilter(this);
    m_chk.insert(index, check);
    return check;
}

QComboBox *SettingsDialog::addList(int index, int pageIndex)
{
    auto *list = new QComboBox(page(pageIndex));
    list->setObjectName(QStringLiteral("cboMain(%1)").arg(index));
    m_cbo.insert(index, list);
    return list;
}

// Puts the label that has this index, and the control if one is given, on grid row gridLine. For
// gridLine 2 the label's top is 180 + 630 = 810 twips and the control's top is 120 + 630 = 750.
// Passing nullptr places only the label.
void SettingsDialog::placeOnGrid(int index, QWidget *control, int gridLine)
{
    if (QLabel *caption = m_lbl.value(index))
        place(caption, LabelLeft, LabelTop + RowHeight * gridLine, LabelWidth, LabelHeight);
    if (control)
        place(control, ControlLeft, ControlTop + RowHeight * gridLine, ControlWidth, RowHeight);
}

// ---------------------------------------------------------------- building

void SettingsDialog::buildPages()
{
    // The pages are created in tab order, so frame i is tab i and page(i) finds it. This order is
    // what pageOf relies on.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tbsMain"));
    const QStringList captions{QStringLiteral("Panels"),
                               spelt("Colours", "Colors"),
                               QStringLiteral("Time Banding + "),
                               QStringLiteral("Sort Order"),
                               QStringLiteral("Alias"),
                               spelt("Organisation", "Organization")};
    // PageCount must not exceed the six captions above, because captions.at(i) is read for each
    // page.
    for (int i = 0; i < PageCount; ++i) {
        auto *frame = new QWidget;
        frame->setObjectName(QStringLiteral("fraMain(%1)").arg(i));
        m_pages.append(frame);
        m_tabs->addTab(frame, captions.at(i));
    }
    buildPanelsPage();
    buildColoursPage();
    buildTimeBandingPage();
    buildSortPage();
    buildAliasPage();
    buildOrganisationPage();
}

void SettingsDialog::buildPanelsPage()
{
    addLabel(0, 0, QStringLiteral("Number of Panels Required"));
    placeOnGrid(0, addBox(0, 0), 0);
    QComboBox *sizes = addList(2, 0);
    sizes->setToolTip(QStringLiteral("Determines Panel Width and the maximum number of Panels"));
    sizes->addItems(SettingsRules::panelSizeEntries());
    // The size list sits 85 twips to the right of the panel count box, at 2600 + 1215 + 85 = 3900
    // twips, on the first row.
    place(sizes, ControlLeft + ControlWidth + 85, 120, 1700, RowHeight);
    connect(sizes, &QComboBox::activated, this, &SettingsDialog::panelSizeChosen);

    addLabel(1, 0, QStringLiteral("Card Display Heading"));
    QComboBox *heading = addList(1, 0);
    // Only the heading's label goes on the grid. The list itself is wider than a grid control, so
    // it is placed by hand at 435 twips, which is ControlTop plus one RowHeight, the same row as
    // its label.
    placeOnGrid(1, nullptr, 1);
    place(heading, ControlLeft, 435, 1500, RowHeight);
    // Choosing a heading only repeats the panel count check. The chosen entry is read later by
    // values().
    connect(heading, &QComboBox::activated, this, [this] { checkPanelCount(); });

    addLabel(2, 0, QStringLiteral("Number of Slots Required"));
    placeOnGrid(2, addBox(2, 0), 2);
    const struct {
        int index;
        const char *caption;
    } switches[] = {{3, "Allow Retro Posting"}, {4, "Warn if No Cards for the Day"}, {5, "Restore System Defaults"}};
    for (const auto &row : switches) {
        addLabel(row.index, 0, QString::fromLatin1(row.caption));
        // Each of these switches sits on the grid row equal to its index, so switch 3 is on row 3
        // and switch 5 is on row 5.
        placeOnGrid(row.index, addSwitch(row.index, 0), row.index);
    }

    QLabel *note = addLabel(6, 0,
                            QStringLiteral("The Names at the Top of the Panels")
                                + QStringLiteral(" can be changed simply by clicking them."));
    note->setWordWrap(true);
    // The note is 3000 twips wide and its left edge is WidthTwips / 2 - 1500, so it is centred
    // across the dialog. It sits 3000 twips above the bottom edge.
    place(note, WidthTwips / 2 - 1500, HeightTwips - 3000, 3000, 2000);
}

void SettingsDialog::buildColoursPage()
{
    const struct {
        const char *british;
        const char *american;
    } rows[] = {{"Back Colour", "Back Color"},
                {"Default Card Colour", "Default Card Color"},
                {"Panel Colour", "Panel Color"},
                {"Panel Label Colour", "Panel Label Color"},
                {"Slot Colour", "Slot Color"},
                {"Completed Card Colour", "Completed Card Color"}};
    // Colour rows take indexes 101 to 106 in the order of the table above. fillColoursPage pairs
    // its colours with the same rows.
    for (int row = 1; row <= 6; ++row) {
        const int index = 100 + row;
        addLabel(index, 1, spelt(rows[row - 1].british, rows[row - 1].american));
        QLineEdit *swatch = addBox(index, 1);
        // Swatch boxes are read-only with an arrow cursor because they are changed only by a
        // click, which eventFilter turns into a colour chooser.
        swatch->setReadOnly(true);
        swatch->setCursor(Qt::ArrowCursor);
        if (row == 1)
            swatch->setText(QStringLiteral("Click to Change"));
        placeOnGrid(index, swatch, row - 1);
    }
}

void SettingsDialog::buildTimeBandingPage()
{
    addLabel(201, 2, QStringLiteral("Use Time Banding"));
    QCheckBox *banding = addSwitch(201, 2);
    placeOnGrid(201, banding, 0);
    connect(banding, &QCheckBox::toggled, this, &SettingsDialog::enableBandBoxes);
    const char *captions[] = {"Start Time", "End Time", "Slot Interval", "Slot Spacing"};
    for (int row = 2; row <= 5; ++row) {
        const int index = 200 + row;
        addLabel(index, 2, QString::fromLatin1(captions[row - 2]));
        // Boxes 202 to 205 go on grid rows 1 to 4, below the banding switch on row 0.
        placeOnGrid(index, addBox(index, 2), row - 1);
    }
    addLabel(206, 2, QStringLiteral("Use Sticky Positioning"));
    placeOnGrid(206, nullptr, 5);
    // The sticky caption is label 206, but its switch is chk 202. It is placed by hand on row 5
    // because placeOnGrid would look for a label with index 202, and the label with that index is
    // the Start Time caption on row 1.
    place(addSwitch(202, 2), ControlLeft, ControlTop + RowHeight * 5, ControlWidth, RowHeight);
}

void SettingsDialog::buildSortPage()
{
    const int middle = WidthTwips / 2;
    // The sort page is laid out around the dialog's centre line, not on the grid. The switch, the
    // text and the list hold fixed offsets from middle.
    place(addSwitch(301, 3, QStringLiteral("Use date in the Sort Order")), middle - 2000, 500, 3000, 350);

    QLabel *about = addLabel(301, 3,
                             QStringLiteral("Date is fundamental to the selection criteria") + QStringLiteral(" in this system.")
                                 + QLatin1Char('\n') + QStringLiteral("By choosing no date all cards will be displayed")
                                 + QStringLiteral(" whatever the day.") + QLatin1Char('\n')
                                 + QStringLiteral("Of course with no date selection Time banding will not be allowed"));
    about->setWordWrap(true);
    about->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(about, middle - 2000, 1200, 4000, 1400);

    place(addSwitch(302, 3, QStringLiteral("Use Custom Sort Order")), middle - 2000, 2800, 1950, 350);
    QComboBox *fields = addList(301, 3);
    place(fields, middle + 400, 2800, 1800, RowHeight);
    connect(fields, &QComboBox::activated, this, &SettingsDialog::sortFieldChosen);

    // Label 302 shows the user's sort order and label 303 its tail. Both are filled by
    // fillSortPage and sortFieldChosen, and both are returned by values().
    QLabel *userSort = addLabel(302, 3, QString());
    userSort->setWordWrap(true);
    userSort->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(userSort, 500, 3500, 5000, 900);
    QLabel *tail = addLabel(303, 3, QString());
    place(tail, middle - 2000, HeightTwips - 1500, 4000, 300);
    // The tail label is never shown, but its text is still kept and saved through values().
    tail->hide();
}

void SettingsDialog::buildAliasPage()
{
    const QStringList &captions = aliasCaptions();
    for (int row = 1; row <= SettingsRules::AliasRows; ++row) {
        // Rows 1 to 13 fill the left column and later rows fill the right one. Row 5 has its top
        // at 120 + 315 * 4 = 1380 twips with its box at 1500. Row 14 restarts at 120 with its box
        // at 4500.
        const bool left = row <= 13;
        const int boxLeft = left ? 1500 : 4500;
        const int top = 120 + RowHeight * (left ? row - 1 : row - 14);
        const int index = 400 + row;
        QLabel *caption = addLabel(index, 4, captions.at(row - 1));
        place(caption, left ? 120 : 3620, top + 60, left ? 1350 : 850, LabelHeight);
        QLineEdit *name = addBox(index, 4);
        place(name, boxLeft, top, ControlWidth, RowHeight);
        QCheckBox *shown = addSwitch(index, 4);
        shown->setToolTip(QStringLiteral("Use me to switch on Label Name"));
        place(shown, boxLeft + ControlWidth + 100, top + 30, 250, 250);
        // Unticking a row's switch greys its name box at once. fillAliasPage sets the enabled
        // state directly as well, because toggled is not emitted when the state does not change.
        connect(shown, &QCheckBox::toggled, name, &QLineEdit::setEnabled);
        if (row >= SettingsRules::FirstListedAliasRow) {
            // Only rows from FirstListedAliasRow on get a second switch. It is stored at the row's
            // index plus AliasListSwitchOffset, so code that reads it must allow for a null
            // lookup.
            QCheckBox *listed = addSwitch(index + SettingsRules::AliasListSwitchOffset, 4);
            listed->setToolTip(QStringLiteral("Use me to switch on my Drop Down List"));
            place(listed, boxLeft + ControlWidth + 400, top + 30, 250, 250);
        }
    }
}

void SettingsDialog::buildOrganisationPage()
{
    const struct {
        const char *british;
        const char *american;
    } rows[] = {{"Project Name", "Project Name"},   {"Project Owner", "Project Owner"},
                {"Organisation", "Organization"},   {"Address 1", "Address 1"},
                {"Address 2", "Address 2"},         {"Address 3", "Address 3"},
                {"Address 4", "Address 4"},         {"Post Code", "Zip Code"},
                {"Telephone No.", "Telephone No."}, {"Fax No.", "Fax No."},
                {"email address", "email address"}};
    for (int row = 1; row <= 11; ++row) {
        const int index = 500 + row;
        QLabel *caption = addLabel(index, 5, spelt(rows[row - 1].british, rows[row - 1].american));
        place(caption, LabelLeft, LabelTop + RowHeight * (row - 1), 1350, LabelHeight);
        place(addBox(index, 5), 1500, ControlTop + RowHeight * (row - 1), 4800, RowHeight);
    }
    // The owner column holds at most this many characters.
    m_txt.value(502)->setMaxLength(Schema::OwnerMaxLength);
}

void SettingsDialog::buildButtons()
{
    // A button's index is both its map key and its place from the right edge, as used in
    // resizeEvent.
    const QString captions[] = {QStringLiteral("Cancel"), QStringLiteral("OK"), QStringLiteral("Clear")};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(captions[i], this);
        button->setObjectName(QStringLiteral("cmdMain(%1)").arg(i));
        // No button becomes default when it takes focus; OK is the only default, so Enter triggers
        // OK.
        button->setAutoDefault(false);
        m_cmd.insert(i, button);
    }
    m_cmd.value(1)->setDefault(true);
    m_cmd.value(2)->setToolTip(QStringLiteral("Use this button to Clear Custom Sort Order"));
    // Clear is hidden until the custom sort switch is on. load() and switchLeft show it.
    m_cmd.value(2)->hide();
    connect(m_cmd.value(0), &QPushButton::clicked, this, &SettingsDialog::reject);
    connect(m_cmd.value(1), &QPushButton::clicked, this, &SettingsDialog::accept);
    connect(m_cmd.value(2), &QPushButton::clicked, this, &SettingsDialog::clearSort);
    // Tabbing through the buttons goes from OK to Cancel to Clear.
    setTabOrder(m_cmd.value(1), m_cmd.value(0));
    setTabOrder(m_cmd.value(0), m_cmd.value(2));
}

void SettingsDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const TwipScale scale = TwipScale::forDevice(*this);
    // The pixel size is turned back into twips so that the tabs and buttons can be placed with the
    // same place() helper as every other control.
    const int width = int(scale.toTwipsX(this->width()));
    const int height = int(scale.toTwipsY(this->height()));
    place(m_tabs, 120, 120, width - 240, height - 735);
    for (auto it = m_cmd.cbegin(); it != m_cmd.cend(); ++it)
        place(it.value(), width - (it.key() + 1) * 1500, height - 500, 1095, 375);
}

void SettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The pages have the tab widget's size only once it is shown.
    DialogFit::fit(this);
}

// ---------------------------------------------------------------- loading

bool SettingsDialog::load()
{
    try {
        ProjectDatabase &db = m_context.db;
        db.ensureOpen();
        // The column check runs before the read, so a missing column ends up in the ColumnMissing
        // branch below and no page is half filled.
        OrgSettingsStore::requireColumns(db);
        m_loaded = OrgSettingsStore::load(db);
        fillPanelsPage();
        fillColoursPage();
        fillTimeBandingPage();
        fillSortPage();
        fillAliasPage();
        fillOrganisationPage();
        // Clear is visible exactly when the stored settings have the custom sort switched on.
        m_cmd.value(2)->setVisible(m_chk.value(302)->isChecked());
        m_tabs->setCurrentIndex(0);
        return true;
    } catch (const KivError &error) {
        // A missing column gets its own message with the error's description, number and source.
        // Every other KivError goes to the general error report. Either way load() returns false,
        // and open() then deletes the dialog.
        if (error.number() == ErrorNumber::ColumnMissing) {
            m_context.dialogs.message(
                LoadOperation,
                joinLines({QStringLiteral("A field name from the database can not be located"),
                           QStringLiteral("Has a new database been issued or has it been tampered with?"), QString(),
                           error.description() + QStringLiteral(", ") + QString::number(error.number())
                               + QStringLiteral(", ") + error.source()}));
        } else {
            ErrorReport(m_context).report(error, LoadOperation);
        }
        return false;
    }
}

void SettingsDialog::fillPanelsPage()
{
    const ProjectSettings &settings = m_context.session.settings;
    // The panel count and the slot count come from the last panel record. With no records, a
    // default PanelRecord supplies the numbers shown.
    const PanelRecord last = m_loaded.panels.isEmpty() ? PanelRecord{} : m_loaded.panels.last();
    m_txt.value(0)->setText(QString::number(last.panel));
    m_txt.value(2)->setText(QString::number(last.slotsNumber));

    // Choosing the entries in force checks the panel count, as choosing them by hand does.
    const int sizeIndex = SettingsRules::panelSizeIndex(settings.panelsMax);
    // An index of -1 leaves the size list with no selection and skips the check.
    m_cbo.value(2)->setCurrentIndex(sizeIndex);
    if (sizeIndex >= 0)
        checkPanelCount();

    // The stored heading is shown as the field it names and written back as
    // stored unless the user picks another; one that names no field is
    // shown as it stands.
    QComboBox *heading = m_cbo.value(1);
    heading->addItems(SettingsFields::headingEntries(m_loaded.aliases));
    m_storedHeading = settings.cardDispHeading;
    m_storedHeadingIndex = SettingsFields::headingIndex(m_loaded.aliases, m_storedHeading);
    // An empty stored heading that matches no field leaves the index at -1 and nothing selected.
    // values() then returns that empty heading unchanged while the selection stays at -1.
    if (m_storedHeadingIndex < 0 && !m_storedHeading.isEmpty()) {
        heading->addItem(m_storedHeading);
        // The extra entry is the last one in the list, so its index is count - 1.
        m_storedHeadingIndex = heading->count() - 1;
    }
    heading->setCurrentIndex(m_storedHeadingIndex);
    checkPanelCount();

    m_chk.value(3)->setChecked(m_loaded.allowRetro);
    m_chk.value(4)->setChecked(m_loaded.warnNoCards);
    m_chk.value(5)->setChecked(false);
}

void SettingsDialog::fillColoursPage()
{
    const ProjectSettings &settings = m_context.session.settings;
    // The colours in force; one never set shows the stored one.
    const std::pair<const QString *, const QString *> colours[] = {
        {&settings.backColour, &m_loaded.backColour},
        {&settings.cardColour, &m_loaded.cardColour},
        {&settings.panelColour, &m_loaded.panelColour},
        {&settings.panelLabelColour, &m_loaded.panelLabelColour},
        {&settings.slotColour, &m_loaded.slotColour},
        {&settings.cardCompColour, &m_loaded.cardCompColour}};
    for (int row = 1; row <= 6; ++row) {
        const auto &[inForce, stored] = colours[row - 1];
        // The in-force text is used first. If it gives no colour, the stored text is tried, and if
        // that fails too, white is used.
        const QColor colour = colourFromText(*inForce, colourFromText(*stored, Qt::white));
        setSwatch(100 + row, bgrFromColour(colour));
    }
}

// The colour is kept as a BGR number in m_swatches, and that number is what values() returns.
// Being in m_swatches is also how the rest of the dialog tells a swatch from a text box.
void SettingsDialog::setSwatch(int index, quint32 bgr)
{
    m_swatches.insert(index, bgr);
    QLineEdit *swatch = m_txt.value(index);
    QPalette palette = swatch->palette();
    const QColor colour = colourFromBgr(bgr);
    palette.setColor(QPalette::Base, colour);
    // A swatch with lightness below 128 gets white text and a lighter one gets black, so the
    // "Click to Change" text stays readable on any colour.
    palette.setColor(QPalette::Text, colour.lightness() < 128 ? Qt::white : Qt::black);
    swatch->setPalette(palette);
}

void SettingsDialog::fillTimeBandingPage()
{
    const QString format = QStringLiteral("HH:mm:ss");
    m_chk.value(201)->setChecked(m_loaded.timeBanding);
    m_txt.value(202)->setText(m_loaded.startTime.toString(format));
    m_txt.value(203)->setText(m_loaded.endTime.toString(format));
    m_txt.value(204)->setText(m_loaded.timeBandInterval.toString(format));
    m_txt.value(205)->setText(QString::number(m_loaded.timeBandUnits));
    m_chk.value(202)->setChecked(m_loaded.useSticky);
    // Called directly because setChecked emits toggled only when the state changes. Without this
    // call, boxes left enabled could sit beside an unticked switch that was loaded as unticked.
    enableBandBoxes();
}

void SettingsDialog::enableBandBoxes()
{
    const bool on = m_chk.value(201)->isChecked();
    // The range is taken from SettingsRules, so every box from StartBox to SpacingBox must exist
    // in m_txt.
    for (int index = SettingsRules::StartBox; index <= SettingsRules::SpacingBox; ++index)
        m_txt.value(index)->setEnabled(on);
}

void SettingsDialog::fillSortPage()
{
    const ProjectSession &session = m_context.session;
    const ProjectSettings &settings = m_context.session.settings;
    m_chk.value(301)->setChecked(settings.useDate);
    m_chk.value(302)->setChecked(settings.useCustomQry);
    m_sortFields = SettingsFields::sortFields(m_loaded.aliases, session.colourWord());
    QComboBox *fields = m_cbo.value(301);
    for (const SortField &field : m_sortFields)
        fields->addItem(field.text);
    // No field is selected at first, so choosing any entry, including the first, fires activated.
    fields->setCurrentIndex(-1);
    // The choice starts from the user's text in force and the tail shown for the stored query, so
    // new picks are added after the fields already chosen.
    m_sort = SortChoice(settings.userVerofQry, SortChoice::shownTail(settings.customQry));
    m_lbl.value(302)->setText(settings.useCustomQry ? settings.userVerofQry
                                                    : QStringLiteral("Currently Using Defaults"));
    m_lbl.value(303)->setText(m_sort.tail());
}

void SettingsDialog::fillAliasPage()
{
    // Row r shows the r-th alias in stored order, the row the save writes.
    for (int row = 1; row <= SettingsRules::AliasRows; ++row) {
        // Rows after the last stored alias get a default FieldAlias.
        const FieldAlias alias = row <= m_loaded.aliases.size() ? m_loaded.aliases.at(row - 1) : FieldAlias{};
        const int index = 400 + row;
        m_txt.value(index)->setText(alias.displayName);
        m_chk.value(index)->setChecked(alias.showme);
        m_txt.value(index)->setEnabled(alias.showme);
        if (QCheckBox *listed = m_chk.value(index + SettingsRules::AliasListSwitchOffset))
            listed->setChecked(alias.combome);
    }
}

void SettingsDialog::fillOrganisationPage()
{
    const QString *columns[] = {&m_loaded.systemName, &m_loaded.owner,    &m_loaded.organisation,
                                &m_loaded.address1,   &m_loaded.address2, &m_loaded.address3,
                                &m_loaded.address4,   &m_loaded.postCode, &m_loaded.telno,
                                &m_loaded.faxno,      &m_loaded.emailAddress};
    // The column order matches the caption table in buildOrganisationPage, so row r shows its own
    // field.
    for (int row = 1; row <= 11; ++row)
        m_txt.value(500 + row)->setText(*columns[row - 1]);
}

SettingsDialog *SettingsDialog::open(AppContext &context, BoardCommands &board, const QString &ownerCaption)
{
    QWidget *parent = board.dialogParent();
    auto *dialog = new SettingsDialog(context, board, ownerCaption, parent);
    // The dialog deletes itself when closed, so the returned pointer is valid only while it is
    // open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!dialog->load()) {
        // A dialog that failed to load was never shown, so it is deleted directly and the caller
        // receives nullptr.
        delete dialog;
        return nullptr;
    }
    // The board and the main window wait while it is open.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    if (parent)
        dialog->move(parent->geometry().center() - dialog->rect().center());
    return dialog;
}

// ---------------------------------------------------------------- values

SettingsDialogValues SettingsDialog::values() const
{
    SettingsDialogValues values;
    // Swatch boxes are left out here; their colours are returned as BGR numbers in txtMainColour,
    // not as the box text.
    for (auto it = m_txt.cbegin(); it != m_txt.cend(); ++it)
        if (!m_swatches.contains(it.key()))
            values.txtMain.insert(it.key(), it.value()->text());
    for (auto it = m_swatches.cbegin(); it != m_swatches.cend(); ++it)
        values.txtMainColour.insert(it.key(), it.value());
    for (auto it = m_chk.cbegin(); it != m_chk.cend(); ++it)
        values.chkMain.insert(it.key(), it.value()->isChecked());
    for (auto it = m_cbo.cbegin(); it != m_cbo.cend(); ++it)
        values.cboMain.insert(it.key(), it.value()->currentText());
    // If the heading has not been changed from the stored one, the stored text is returned rather
    // than the displayed field name, so saving writes back exactly what was read.
    if (m_cbo.value(1)->currentIndex() == m_storedHeadingIndex)
        values.cboMain.insert(1, m_storedHeading);
    for (const int index : {302, 303})
        values.lblMain.insert(index, m_lbl.value(index)->text());
    return values;
}

// ---------------------------------------------------------------- editing

void SettingsDialog::say(const Notice &notice) { showNotice(m_context.dialogs, notice); }

void SettingsDialog::focusBox(int index)
{
    // While m_refocusing is set, leaving() does nothing. Moving the focus here, possibly to
    // another page, therefore cannot start the leave checks of the control that loses focus.
    m_refocusing = true;
    m_tabs->setCurrentIndex(pageOf(index));
    m_txt.value(index)->setFocus(Qt::OtherFocusReason);
    m_refocusing = false;
}

void SettingsDialog::focusSwitch(int index)
{
    m_refocusing = true;
    m_tabs->setCurrentIndex(pageOf(index));
    m_chk.value(index)->setFocus(Qt::OtherFocusReason);
    m_refocusing = false;
}

bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // For a widget that is not one of the boxes, the cast gives nullptr and the lookup gives -1.
    const int boxIndex = m_txt.key(qobject_cast<QLineEdit *>(watched), -1);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (boxIndex >= 0) {
            bool handled = false;
            keyTyped(boxIndex, static_cast<QKeyEvent *>(event), handled);
            // Returning true swallows the key. An accepted key returns false from keyTyped and
            // reaches the line edit.
            if (handled)
                return true;
        }
        break;
    case QEvent::ShortcutOverride:
        // Escape in a box puts its text back; it is not the dialog's Cancel.
        if (boxIndex >= 0 && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // Accepting the override keeps Escape from reaching the dialog, so the KeyPress that
            // follows goes to keyTyped, which can restore the text.
            event->accept();
            return true;
        }
        break;
    case QEvent::FocusIn:
        if (boxIndex >= 0) {
            CommandRunner(m_context, m_board).step(QStringLiteral("Settings Text Selection"), [&] {
                QLineEdit *box = m_txt.value(boxIndex);
                // This is the text that a Restore key puts back.
                m_textOnFocus = box->text();
                // Select-all is queued for after the focus event has been handled, so it applies
                // once the box has taken focus.
                QTimer::singleShot(0, box, &QLineEdit::selectAll);
            });
        }
        break;
    case QEvent::FocusOut:
        if (widget)
            leaving(widget);
        break;
    case QEvent::MouseButtonRelease:
        // A swatch opens the colour chooser on release. The event is consumed, so nothing else
        // handles the click.
        if (m_swatches.contains(boxIndex)) {
            colourClicked(boxIndex);
            return true;
        }
        break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsDialog::keyTyped(int index, QKeyEvent *event, bool &handled)
{
    CommandRunner(m_context, m_board).step(QStringLiteral("Settings Invalid Keys"), [&] {
        // Only Accept leaves handled false and lets the key through. Reject beeps, explains and
        // keeps the focus, MoveNext moves the focus on, and Restore puts back the text from when
        // the box took focus.
        switch (SettingsRules::forKey(index, event->key(), event->text())) {
        case SettingsRules::KeyAction::Accept: return;
        case SettingsRules::KeyAction::Reject:
            m_context.dialogs.beep();
            say(SettingsRules::keyRefusal(index));
            focusBox(index);
            break;
        case SettingsRules::KeyAction::MoveNext: focusNextChild(); break;
        case SettingsRules::KeyAction::Restore:
            m_txt.value(index)->setText(m_textOnFocus);
            focusBox(index);
            break;
        }
        handled = true;
    });
}

void SettingsDialog::leaving(QWidget *control)
{
    if (m_refocusing)
        return;
    // Leaving for a button of the dialog is no leaving: OK makes the checks
    // itself and Cancel is never held up. Nor is leaving the window.
    QWidget *next = QApplication::focusWidget();
    if (!next || next == control || !isAncestorOf(next))
        return;
    for (QPushButton *button : std::as_const(m_cmd))
        if (next == button)
            return;
    // A switch gives a box index of -1 and a box gives a switch index of -1, so at most one of the
    // branches below runs.
    const int boxIndex = m_txt.key(qobject_cast<QLineEdit *>(control), -1);
    const int switchIndex = m_chk.key(qobject_cast<QCheckBox *>(control), -1);
    // The checks run once the focus has moved, outside the focus change.
    if (boxIndex >= 0 && !m_swatches.contains(boxIndex))
        QTimer::singleShot(0, this, [this, boxIndex] { textBoxLeft(boxIndex); });
    else if (switchIndex >= 0)
        QTimer::singleShot(0, this, [this, switchIndex] { switchLeft(switchIndex); });
}

void SettingsDialog::textBoxLeft(int index)
{
    CommandRunner(m_context, m_board).step(QStringLiteral("Settings Text Box Lost Focus"), [&] {
        QLineEdit *box = m_txt.value(index);
        // By the time this runs the dialog may have closed, or the user may be back in the box,
        // and then there is nothing to check.
        if (!isVisible() || box->hasFocus())
            return;
        // The check sees the panel maximum in force and whether time banding is ticked. A notice
        // returns the focus to the box, with its tab made current.
        if (const auto notice = SettingsRules::leavingCheck(index, box->text(), m_context.session.settings.panelsMax,
                                                            m_chk.value(201)->isChecked())) {
            say(*notice);
            focusBox(index);
        }
    });
}

void SettingsDialog::switchLeft(int index)
{
    CommandRunner(m_context, m_board).step(QStringLiteral("Settings Check Box"), [&] {
        if (!isVisible())
            return;
        // The sticky question comes only from the state of the banding and sticky switches.
        // Answering No stops there, so Clear is not shown in that case.
        if (const auto question = SettingsRules::stickyQuestion(m_chk.value(201)->isChecked(),
                                                                m_chk.value(202)->isChecked(), windowTitle())) {
            if (m_context.dialogs.message(question->title, question->text, question->icon, MessageButtons::YesNo)
                == DialogAnswer::No)
                return;
        }
        // Ticking the custom sort shows Clear. Unticking it here does not hide it.
        if (index == 302 && m_chk.value(302)->isChecked())
            m_cmd.value(2)->show();
    });
}

void SettingsDialog::panelSizeChosen(int listIndex)
{
    CommandRunner(m_context, m_board).step(QStringLiteral("Settings Combo Box"), [&] {
        const auto maxima = SettingsRules::panelMaxima();
        // Any list index outside the table of maxima is ignored.
        if (listIndex < 0 || listIndex >= int(maxima.size()))
            return;
        // In force at once: the board's limits follow the list, saved or not.
        m_context.session.settings.panelsMax = qint16(maxima[listIndex]);
        checkPanelCount();
    });
}

void SettingsDialog::sortFieldChosen(int listIndex)
{
    CommandRunner(m_context, m_board).step(QStringLiteral("Settings Combo Box"), [&] {
        if (listIndex < 0 || listIndex >= m_sortFields.size())
            return;
        // A field already in the sort is refused and the focus goes back to the list. A newly
        // added field updates the session's sort text and both labels. Every result except
        // AlreadyChosen goes on to the panel count check.
        switch (m_sort.choose(m_sortFields.at(listIndex))) {
        case SortChoice::Result::AlreadyChosen:
            say(SortChoice::alreadyChosen());
            m_cbo.value(301)->setFocus(Qt::OtherFocusReason);
            return;
        case SortChoice::Result::Added:
            m_context.session.settings.userVerofQry = m_sort.userSort();
            m_lbl.value(302)->setText(m_sort.userSort());
            m_lbl.value(303)->setText(m_sort.tail());
            // The sort label's text has changed, so the layout is fitted again.
            DialogFit::fit(this);
            break;
        case SortChoice::Result::Ignored: break;
        }
        checkPanelCount();
    });
}

void SettingsDialog::checkPanelCount()
{
    const qint16 panelsMax = m_context.session.settings.panelsMax;
    // Compares the panel maximum in force with the panel count box's text. A notice is only shown;
    // nothing is changed and the focus does not move.
    if (const auto notice = SettingsRules::panelCountCheck(panelsMax, m_txt.value(0)->text()))
        say(*notice);
}

void SettingsDialog::clearSort()
{
    // Clearing empties the choice, the session's sort text and both labels, but leaves the custom
    // sort switch as it is.
    CommandRunner(m_context, m_board).step(ButtonOperation, [this] {
        m_sort.clear();
        m_context.session.settings.userVerofQry.clear();
        m_lbl.value(302)->clear();
        m_lbl.value(303)->clear();
    });
}

void SettingsDialog::colourClicked(int index)
{
    try {
        // The chooser starts at the swatch's current BGR colour. An empty result leaves the swatch
        // as it was.
        const std::optional<quint32> chosen =
            m_context.dialogs.chooseColour(spelt("Back Colour", "Back Color"), m_swatches.value(index));
        if (chosen)
            setSwatch(index, *chosen);
    } catch (const KivError &error) {
        m_context.dialogs.message(spelt("Settings - Colours", "Settings Colors"),
                                  joinLines({QStringLiteral("An unexpected error has occurred"),
                                             QStringLiteral("If the problem persists contact the administrator"),
                                             error.description() + QStringLiteral(", ")
                                                 + QString::number(error.number()) + QStringLiteral(", ")
                                                 + error.source()}));
    }
}

// ---------------------------------------------------------------- buttons

void SettingsDialog::accept()
{
    bool done = false;
    // The checks and the save run inside the button step. If they fail or are refused, done stays
    // false and the dialog stays open for corrections.
    CommandRunner(m_context, m_board).step(ButtonOperation, [this, &done] { done = runOk(); });
    if (!done)
        return;
    QDialog::accept();
    // Drawn afresh from the saved settings; the reload starts the refresh.
    m_board.reloadBoard();
}

bool SettingsDialog::runOk()
{
    ProjectSession &session = m_context.session;
    ProjectSettings &settings = m_context.session.settings;
    BoardDocument &document = m_context.document;
    SettingsRules::OkEntries entries;
    // Every entry that the checks need is read at this point, so the steps work on one consistent
    // snapshot of the dialog.
    entries.readOnly = session.isReadOnlyUser();
    entries.flipMode = document.flipMode();
    entries.panelsMax = settings.panelsMax;
    entries.caption = windowTitle();
    entries.panels = m_txt.value(0)->text();
    entries.slotsText = m_txt.value(2)->text();
    entries.start = m_txt.value(202)->text();
    entries.end = m_txt.value(203)->text();
    entries.interval = m_txt.value(204)->text();
    entries.spacing = m_txt.value(205)->text();
    entries.projectName = m_txt.value(501)->text();
    entries.timeBanding = m_chk.value(201)->isChecked();
    entries.useDate = m_chk.value(301)->isChecked();
    entries.useCustomSort = m_chk.value(302)->isChecked();
    entries.userSort = settings.userVerofQry;
    for (int row = 1; row <= SettingsRules::AliasRows; ++row) {
        entries.aliasShown[row - 1] = m_chk.value(400 + row)->isChecked();
        entries.aliasNames[row - 1] = m_txt.value(400 + row)->text();
    }
    entries.restoreDefaults = m_chk.value(5)->isChecked();

    // Stop steps end the save with a notice and may focus a box or a switch. Any other step is a
    // Yes/No question, and answering No also ends the save with nothing written.
    for (const SettingsRules::OkStep &step : SettingsRules::okSteps(entries)) {
        if (step.kind == SettingsRules::OkStep::Kind::Stop) {
            say(step.notice);
            if (step.focusBox >= 0)
                focusBox(step.focusBox);
            if (step.focusSwitch >= 0)
                focusSwitch(step.focusSwitch);
            return false;
        }
        if (m_context.dialogs.message(step.notice.title, step.notice.text, step.notice.icon, MessageButtons::YesNo)
            == DialogAnswer::No)
            return false;
    }

    // A failed save or restore is reported and leaves the entries open for another try.
    if (entries.restoreDefaults) {
        bool restored = false;
        CommandRunner(m_context, m_board).step(QStringLiteral("KivCard Defaults Restoration"), [&] {
            restored = OrgSettingsStore::restoreDefaults(m_context.db, session.userId, m_context.dialogs);
        });
        // Restoring the defaults replaces the save: the entries on the pages are not written.
        return restored;
    }
    bool saved = false;
    CommandRunner(m_context, m_board).step(QStringLiteral("Save Settings"), [&] {
        // m_loaded is passed so that the save works against the record that was read when the
        // dialog opened.
        saved = OrgSettingsStore::saveSettings(m_context.db, settings, values(), m_context.dialogs, &m_loaded);
    });
    if (!saved)
        return false;
    // The board is drawn afresh from the saved settings.
    settings.timeBanding = false;
    document.placement.slotsSaved = false;
    document.placement.outsideBandScope = false;
    document.placement.slotsExhausted = false;
    return true;
}

void SettingsDialog::reject()
{
    // Nothing is saved; the panel size and the own sort chosen stay in force.
    CommandRunner(m_context, m_board).step(ButtonOperation, [this] {
        QDialog::reject();
        // Focus goes back to the board once the dialog has closed.
        m_board.focusBoard();
    });
}
