// Every dialog shows its captions whole: each one is built on a real project
// and shown under the offscreen platform, and every label, button, group box
// title, read-only box and date picker it shows is measured in its own font
// against the room its widget gives it; no two controls side by side overlap
// and none reaches out of its parent. Then the fitting rule itself, on a
// small dialog of its own.
#include "support/testmain.h"
#include "mainwindow/panelrename.h"
#include "common/dialogfit.h"
#include "common/textroom.h"
#include "editor/replicatedialog.h"
#include "editor/replicaterun.h"
#include "mainwindow/aboutwindow.h"
#include "mainwindow/flipdialog.h"
#include "mainwindow/refreshintervaldialog.h"
#include "mainwindow/splash.h"
#include "reports/rptbuilderdialog.h"
#include "settings/settingsdialog.h"
#include "store/orgsettings.h"
#include "tools/deletedialog.h"
#include "tools/finddialog.h"
#include "tools/replacedialog.h"
#include "tools/transferdialog.h"
#include "users/firsttimerdialog.h"
#include "users/setpassworddialog.h"
#include "users/signondialog.h"

#include "reports/reportsupport.h"
#include "support/recordingboard.h"
#include "support/testproject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QStringList PanelHeadings{QStringLiteral("Hannah - Plumbing"), QStringLiteral("Workshop"),
                                QStringLiteral("Electrical Contractors")};

// A project, a board and the dialog under test, shown.
struct Fixture {
    // Organisation settings are loaded from the project's database first; the system name is
    // assigned after, so the session holds this value whatever the load put there.
    Fixture()
    {
        OrgSettingsStore::loadInto(project.db(), project.session().settings);
        project.session().settings.systemName = QStringLiteral("Works Board");
        // One card on panel 2 for 12 June 2030, 09:00 to 10:00. Its id is kept so the replicate
        // rows can read the saved card back.
        card = qint64(project.addCard({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}, {"Kiv_End", "2030-06-12"},
                                       {"Start_Time", "09:00:00"}, {"End_Time", "10:00:00"}, {"Kiv3", "Alpha"}}));
        // The board shows the card's own day, so the replicate dialog is opened on the date the
        // card falls on.
        board.date = QDate(2030, 6, 12);
    }

    TestProject project;
    RecordingBoard board;
    FilePrintDialogs printDialogs;
    qint64 card = 0;
    // The dialog is declared last, so it is destroyed first, before the board, print dialogs and
    // project it was built with.
    std::unique_ptr<QWidget> dialog;

    AppContext &context() { return project.context(); }
    template <typename W = QWidget>
    W *find(const QString &name) const
    {
        // The search is recursive, through all descendants of the dialog. A name that matches no
        // control stops the whole run through qFatal rather than returning null. The dialog must
        // already be built.
        W *found = dialog->findChild<W *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
};

using Builder = std::function<QWidget *(Fixture &)>;
using Step = std::function<void(Fixture &)>;

// The widget that build returns is taken over by the fixture's unique_ptr. A row with no step
// leaves step empty, and it is then skipped.
struct DialogCase {
    Builder build;
    Step step;  // brings the dialog to the state measured (a page, an option)
};

// A settings load that fails stops the run, since no page of an unloaded dialog is worth
// measuring.
QWidget *settings(Fixture &f)
{
    auto *dialog = new SettingsDialog(f.context(), f.board, QStringLiteral("KivCards - [Works Board]"));
    if (!dialog->load())
        qFatal("the settings did not load");
    return dialog;
}

// The tab index is the position of the page name in the list that cases() builds, 0 for Panels up
// to 5 for Organisation.
Step settingsPage(int page)
{
    return [page](Fixture &f) { f.find<QTabWidget>(QStringLiteral("tbsMain"))->setCurrentIndex(page); };
}

// The step finds the option button by its number, optRep0, optRep1 and so on. click() emits
// clicked as a real click would, so whatever the dialog does on that option runs before measuring.
Step replicateOption(int option)
{
    return [option](Fixture &f) { f.find<QRadioButton>(QStringLiteral("optRep%1").arg(option))->click(); };
}

QWidget *replicate(Fixture &f)
{
    // The card the fixture added is read back from the database and passed by value through the
    // dereferenced result, together with the board's date.
    return new ReplicateDialog(f.context(), *ReplicateRun::savedCard(f.project.db(), f.card), f.board.date);
}

// The table is built once, on the first call, as a function-local static. QMap keeps its keys
// sorted, so the rows run in alphabetical order of their names. Six rows cover the settings tabs,
// and one row covers each replicate option.
const QMap<QString, DialogCase> &cases()
{
    static const QMap<QString, DialogCase> table = [] {
        QMap<QString, DialogCase> rows;
        const QStringList pages{QStringLiteral("Panels"), QStringLiteral("Colours"), QStringLiteral("Time Banding"),
                                QStringLiteral("Sort Order"), QStringLiteral("Alias"), QStringLiteral("Organisation")};
        for (int page = 0; page < pages.size(); ++page)
            rows.insert(QStringLiteral("settings, ") + pages.at(page), {settings, settingsPage(page)});
        rows.insert(QStringLiteral("find"), {[](Fixture &f) -> QWidget * {
                                                 // The find dialog's lookup callback returns nullptr
                                                 // for every card id.
                                                 return new FindDialog(f.context(), f.board, [](qint64) { return nullptr; });
                                             },
                                             {}});
        rows.insert(QStringLiteral("find and replace"), {[](Fixture &f) -> QWidget * {
                                                             return new ReplaceDialog(f.context(), f.board, PanelHeadings);
                                                         },
                                                         {}});
        // This is the same dialog as the row above, measured again with chkPanel checked, so the
        // controls shown in that state are checked as well.
        rows.insert(QStringLiteral("find and replace, a panel"),
                    {[](Fixture &f) -> QWidget * { return new ReplaceDialog(f.context(), f.board, PanelHeadings); },
                     [](Fixture &f) { f.find<QCheckBox>(QStringLiteral("chkPanel"))->setChecked(true); }});
        rows.insert(QStringLiteral("transfer"), {[](Fixture &f) -> QWidget * {
                                                     return new TransferDialog(f.context(), f.board, PanelHeadings);
                                                 },
                                                 {}});
        rows.insert(QStringLiteral("delete"), {[](Fixture &f) -> QWidget * {
                                                   return new DeleteDialog(f.context(), f.board, PanelHeadings);
                                               },
                                               {}});
        rows.insert(QStringLiteral("re-analyse"), {[](Fixture &f) -> QWidget * {
                                                       return new FlipDialog(f.context(), f.board);
                                                   },
                                                   {}});
        // One row for each option from 0 up to ReplicateRules::OptionCount - 1.
        for (int option = 0; option < ReplicateRules::OptionCount; ++option)
            rows.insert(QStringLiteral("replicate, option %1").arg(option), {replicate, replicateOption(option)});
        rows.insert(QStringLiteral("report builder"), {[](Fixture &f) -> QWidget * {
                                                           return new RptBuilderDialog(f.context(), f.board, f.printDialogs);
                                                       },
                                                       {}});
        rows.insert(QStringLiteral("refresh interval"), {[](Fixture &f) -> QWidget * {
                                                             return new RefreshIntervalDialog(f.context(), f.board);
                                                         },
                                                         {}});
        rows.insert(QStringLiteral("panel name"), {[](Fixture &f) -> QWidget * {
                                                       // Panel 2, with the first heading as its current
                                                       // name.
                                                       return new PanelNameDialog(f.context(), 2, PanelHeadings.at(0));
                                                   },
                                                   {}});
        rows.insert(QStringLiteral("sign-on"),
                    {[](Fixture &f) -> QWidget * { return new SignOnDialog(f.context()); }, {}});
        rows.insert(QStringLiteral("first-time set-up"), {[](Fixture &f) -> QWidget * {
                                                              // The project folder is passed for both entries of
                                                              // the pair.
                                                              return new FirstTimerDialog(
                                                                  f.context(), {f.project.folder(), f.project.folder()});
                                                          },
                                                          {}});
        rows.insert(QStringLiteral("change password"),
                    {[](Fixture &f) -> QWidget * { return new SetPasswordDialog(f.context()); }, {}});
        rows.insert(QStringLiteral("about"),
                    {[](Fixture &f) -> QWidget * { return new AboutDialog(f.context()); }, {}});
        rows.insert(QStringLiteral("splash"), {[](Fixture &f) -> QWidget * { return new Splash(f.context()); }, {}});
        return rows;
    }();
    return table;
}

// A piece of a compound control (a combo box's list, a picker's text box,
// the tab bar) is measured by that control, not here.
bool insideCompound(const QWidget *widget, const QWidget *dialog)
{
    static const char *const compounds[] = {"QAbstractSpinBox", "QComboBox", "QAbstractItemView", "QTabBar",
                                            "QCalendarWidget"};
    // The walk starts at the widget's parent and stops before the dialog. So a combo box or date
    // picker itself is still kept, and only the pieces inside it are skipped.
    for (const QWidget *up = widget->parentWidget(); up && up != dialog; up = up->parentWidget())
        for (const char *compound : compounds)
            if (up->inherits(compound))
                return true;
    // The test also skips a widget whose own name starts with "qt_", even outside any compound
    // control.
    return widget->objectName().startsWith(QLatin1String("qt_"));
}

QString describe(const QWidget *widget)
{
    // This is the name used in fault messages. An unnamed widget is shown by its class name
    // instead.
    QString name = widget->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(widget->metaObject()->className());
    return name;
}

// What a caption needs against what its widget gives it, when it does not fit.
QString captionFault(const QWidget *widget)
{
    const auto says = [widget](const QString &text, QSize need, QSize room) {
        return QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
            .arg(describe(widget), text)
            .arg(need.width())
            .arg(need.height())
            .arg(room.width())
            .arg(room.height());
    };
    const QFontMetrics metrics(widget->font());
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        if (label->text().isEmpty())
            return {};
        const int margin = label->margin();
        // The text room is the contents rectangle less the label's margin on all four sides.
        const QRect inside = label->contentsRect().marginsRemoved(QMargins(margin, margin, margin, margin));
        const int flags = Qt::AlignLeft | Qt::AlignTop | (label->wordWrap() ? Qt::TextWordWrap : 0);
        // A wrapped label is laid out at its real width and must fit in height. An unwrapped one
        // gets a 100000-pixel box, so the text never breaks, and its single-line width is
        // compared. For example, "Number of Panels Required" unwrapped in a 60-pixel label is
        // reported as too wide.
        const QRect text = metrics.boundingRect(QRect(0, 0, label->wordWrap() ? inside.width() : 100000, 100000),
                                                flags, label->text());
        if (text.width() > inside.width() || text.height() > inside.height())
            return says(label->text(), text.size(), inside.size());
        return {};
    }
    if (const auto *button = qobject_cast<const QPushButton *>(widget)) {
        if (button->text().isEmpty())
            return {};
        QStyleOptionButton option;
        option.initFrom(button);
        const QStyle *style = button->style();
        int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
        if (button->isDefault() || button->autoDefault())
            frame += style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, button);
        // The need is the text width with '&' removed (the marker is not drawn), plus a frame on
        // each side (widened by the default indicator for default or auto-default buttons), plus
        // the style's button margin.
        const int need = metrics.horizontalAdvance(QString(button->text()).remove(QLatin1Char('&'))) + 2 * frame
                         + style->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        // The button's height only has to hold one line of the font.
        if (need > button->width() || metrics.height() > button->height())
            return says(button->text(), QSize(need, metrics.height()), button->size());
        return {};
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        // A check box or option button: its indicator, the spacing and the text.
        if (button->text().isEmpty())
            return {};
        // A check box or option button is measured by its size hint, which covers the indicator,
        // the spacing and the text. Its height is compared against one text line, not the hint's
        // height.
        const QSize need = button->sizeHint();
        if (need.width() > button->width() || metrics.height() > button->height())
            return says(button->text(), QSize(need.width(), metrics.height()), button->size());
        return {};
    }
    if (const auto *box = qobject_cast<const QGroupBox *>(widget)) {
        // The title needs its own width plus two average characters. Only the width is checked,
        // and an empty title is never a fault.
        const int need = metrics.horizontalAdvance(box->title()) + 2 * metrics.averageCharWidth();
        if (!box->title().isEmpty() && need > box->width())
            return says(box->title(), QSize(need, metrics.height()), box->size());
        return {};
    }
    if (const auto *picker = qobject_cast<const QDateTimeEdit *>(widget)) {
        // A date picker is measured by the widest text TextRoom reports for it, against the room
        // TextRoom gives, not against the widget's full width.
        const QString widest = TextRoom::widestText(*picker, picker->font());
        const int need = metrics.horizontalAdvance(widest);
        if (need > TextRoom::room(*picker))
            return says(widest, QSize(need, metrics.height()), QSize(TextRoom::room(*picker), picker->height()));
        return {};
    }
    // Only read-only line edits are measured, against TextRoom's room. An editable box's text is
    // not a caption here.
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget); edit && edit->isReadOnly()) {
        const int need = metrics.horizontalAdvance(edit->text());
        if (need > TextRoom::room(*edit))
            return says(edit->text(), QSize(need, metrics.height()), QSize(TextRoom::room(*edit), edit->height()));
    }
    return {};
}

// Every fault of the shown dialog: captions that do not fit, controls side by
// side that overlap, controls that reach out of their parent or the dialog.
QStringList faults(QWidget *dialog)
{
    // The function returns one message per fault; an empty list means the dialog passed.
    QStringList found;
    QList<QWidget *> shown;
    // The list keeps controls visible within the dialog, so pages on hidden tabs are left out.
    // Separate windows are left out, and so are the pieces of compound controls.
    for (QWidget *widget : dialog->findChildren<QWidget *>())
        if (widget->isVisibleTo(dialog) && !widget->isWindow() && !insideCompound(widget, dialog))
            shown << widget;
    for (QWidget *widget : std::as_const(shown)) {
        if (const QString fault = captionFault(widget); !fault.isEmpty())
            found << fault;
        const QRect own = widget->geometry();
        // The parent is never null here, since every kept widget is a non-window child of the
        // dialog. The check is made in the parent's own coordinates.
        if (!widget->parentWidget()->rect().contains(own))
            found << QStringLiteral("%1 at %2,%3 %4x%5 reaches out of %6")
                         .arg(describe(widget))
                         .arg(own.x())
                         .arg(own.y())
                         .arg(own.width())
                         .arg(own.height())
                         .arg(describe(widget->parentWidget()));
        // The widget's top-left corner is mapped into dialog coordinates, so a control inside a
        // group box that itself spills over is caught as well.
        if (!dialog->rect().contains(QRect(widget->mapTo(dialog, QPoint()), own.size())))
            found << QStringLiteral("%1 reaches out of the dialog").arg(describe(widget));
        // Only siblings under the same parent are compared. The pointer order makes each
        // overlapping pair reported once, not twice.
        for (QWidget *other : std::as_const(shown))
            if (other != widget && other->parentWidget() == widget->parentWidget() && widget < other
                && own.intersects(other->geometry()))
                found << QStringLiteral("%1 overlaps %2").arg(describe(widget), describe(other));
    }
    return found;
}

}  // namespace

class TestDialogTextFit : public QObject {
    Q_OBJECT
private slots:
    void everyCaptionFits_data();
    void everyCaptionFits();
    void theRuleWidensShrinksAndGrows_data();
    void theRuleWidensShrinksAndGrows();
    void fittingAgainAfterALayoutKeepsTheFont();
};

void TestDialogTextFit::everyCaptionFits_data()
{
    QTest::addColumn<QString>("dialog");
    // Each row carries only the case name; the fixture is built fresh inside the test.
    for (const QString &name : cases().keys())
        QTest::newRow(qPrintable(name)) << name;
}

void TestDialogTextFit::everyCaptionFits()
{
    QFETCH(QString, dialog);
    const DialogCase &shape = cases().value(dialog);
    Fixture f;
    // The fixture takes ownership of the built dialog.
    f.dialog.reset(shape.build(f));
    // Delete-on-close is turned off so that Qt never deletes a widget the unique_ptr also owns.
    f.dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    // The step runs only after the window is exposed. processEvents then lets the tab switch or
    // option change settle before anything is measured.
    if (shape.step)
        shape.step(f);
    QCoreApplication::processEvents();
    // The dialog shows something to measure.
    QVERIFY(!f.dialog->findChildren<QAbstractButton *>().isEmpty());
    const QStringList found = faults(f.dialog.get());
    if (!found.isEmpty())
        qWarning().noquote() << found.join(QLatin1Char('\n'));
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 fault(s), the first: %2").arg(found.size()).arg(found.value(0))));
}

// The expected widths follow from the 2-pixel gap. A neighbour at x = 150 leaves 150 - 2 - 10 =
// 138 pixels, and one at x = 50 leaves 50 - 2 - 10 = 38. With no neighbour the label widens to the
// width its text needs. A wrapped label keeps its 60 pixels and grows taller instead.
void TestDialogTextFit::theRuleWidensShrinksAndGrows_data()
{
    // A 300 x 200 dialog; the caption at (10, 10), 60 wide and 20 high, with
    // a neighbour to its right at x (none: 0). A caption stops 2 pixels
    // before its neighbour.
    QTest::addColumn<QString>("caption");
    // When true, word wrap is turned on for the label.
    QTest::addColumn<bool>("wraps");
    QTest::addColumn<int>("neighbourLeft");
    QTest::addColumn<int>("expectedWidth");   // -1: as wide as the text needs
    // This is whether fitting must end with a smaller point size than the label started with.
    QTest::addColumn<bool>("smallerFont");
    // This is whether fitting must leave the label more than 20 pixels high.
    QTest::addColumn<bool>("taller");

    QTest::newRow("widened into the free room") << "Number of Panels Required" << false << 0 << -1 << false << false;
    QTest::newRow("widened up to its neighbour, then a smaller font")
        << "Number of Panels Required" << false << 150 << 138 << true << false;
    QTest::newRow("ended before a neighbour it reached over")
        << "Panel" << false << 50 << 38 << false << false;
    QTest::newRow("a wrapped label grows down")
        << "The Names at the Top of the Panels can be changed simply by clicking them." << true << 0 << 60 << false
        << true;
}

void TestDialogTextFit::theRuleWidensShrinksAndGrows()
{
    QFETCH(QString, caption);
    QFETCH(bool, wraps);
    QFETCH(int, neighbourLeft);
    QFETCH(int, expectedWidth);
    QFETCH(bool, smallerFont);
    QFETCH(bool, taller);

    QWidget dialog;
    dialog.setFixedSize(300, 200);
    QFont font = dialog.font();
    // A fixed 9-point font is inherited by the label, so the rows measure the same text size
    // whatever the platform default is.
    font.setPointSize(9);
    dialog.setFont(font);
    auto *label = new QLabel(caption, &dialog);
    label->setWordWrap(wraps);
    label->setGeometry(10, 10, 60, 20);
    if (neighbourLeft > 0)
        (new QLineEdit(&dialog))->setGeometry(neighbourLeft, 10, 100, 20);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const double before = label->font().pointSizeF();

    DialogFit::fit(&dialog);

    if (expectedWidth < 0)
        QCOMPARE(label->width(), TextRoom::neededWidth(*label));
    else
        QCOMPARE(label->width(), expectedWidth);
    QCOMPARE(label->font().pointSizeF() < before, smallerFont);
    // Shrinking is bounded: the font never drops below the starting size times
    // DialogFit::SmallestShare.
    QVERIFY(label->font().pointSizeF() >= before * DialogFit::SmallestShare);
    QCOMPARE(label->height() > 20, taller);
    // The fitted result must also pass the same checks every real dialog goes through.
    QVERIFY2(faults(&dialog).isEmpty(), qPrintable(faults(&dialog).join(QLatin1Char('\n'))));
}

void TestDialogTextFit::fittingAgainAfterALayoutKeepsTheFont()
{
    // A layout that puts the caption back in its narrow place, then fits it:
    // the font is the same each time, never smaller and smaller.
    QWidget dialog;
    dialog.setFixedSize(300, 100);
    auto *label = new QLabel(QStringLiteral("Warn if No Cards for the Day"), &dialog);
    // The text-less check box at x = 140 stands as the neighbour the label reaches over. A
    // 150-wide label at x = 10 ends at 160.
    auto *box = new QCheckBox(&dialog);
    box->setGeometry(140, 10, 20, 20);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const double original = label->font().pointSizeF();
    QList<double> sizes;
    for (int layout = 0; layout < 3; ++layout) {
        // Each pass puts the label back at its narrow, overlapping geometry, as a relayout would,
        // before fitting again.
        label->setGeometry(10, 10, 150, 20);
        DialogFit::fit(&dialog);
        sizes << label->font().pointSizeF();
    }
    // The first fit must shrink the font below the original size.
    QVERIFY(sizes.first() < original);
    // All three passes must give the same point size, so fitting starts from the original size
    // each time and not from the already shrunk one.
    QCOMPARE(sizes, QList<double>(3, sizes.first()));
    // right() is x + width - 1, so adding 1 gives the end edge. That edge is 138, 2 pixels before
    // the check box, leaving a width of 128.
    QCOMPARE(label->geometry().right() + 1, 140 - 2);
}

KIVCARDS_TEST_MAIN(TestDialogTextFit)
#include "tst_dialogtextfit.moc"
