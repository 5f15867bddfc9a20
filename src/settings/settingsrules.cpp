/*
 * Holds the settings dialog's per-box rules (which keys a box takes, what a box must hold when
 * left), works out the slots a time-banded panel needs, and lists the messages OK shows, all by
 * control number and as Notices rather than shown messages. okSteps runs leavingCheck again over
 * the boxes a save needs, so changing a box rule changes OK too. isBandTime wants exactly
 * hh:mm:ss, while secondsOfDay, used only by slotsRequired, also takes h:mm.
 */
#include "settings/settingsrules.h"

#include "common/errornumbers.h"
#include "common/kiverror.h"
#include "users/userrights.h"

#include <Qt>

#include <cmath>
#include <cstdlib>

namespace SettingsRules {

namespace {

// Characters a key may type: digits in the number boxes, digits and colons in the time boxes;
// forKey tests only single characters against them.
const QString Digits = QStringLiteral("1234567890");
const QString TimeCharacters = QStringLiteral("1234567890:");
const QString BandTitle = QStringLiteral("Time Banding Issue");

// Box 1 takes the number keys too, though leavingCheck has no range rule for it.
bool isNumberBox(int box) { return box == PanelsBox || box == 1 || box == SlotsBox; }
bool isTimeBox(int box) { return box == StartBox || box == EndBox || box == IntervalBox; }
// Spans 202 to 205, so the spacing box counts as a band box for the emptiness check but not as a
// time box for the format.
bool isBandBox(int box) { return box >= StartBox && box <= SpacingBox; }

Notice plain(const QString &text) { return {QString(), text}; }

// A two-digit field of a band time: its value, or -1 when it is not two digits.
int twoDigits(const QString &text, int from)
{
    const QString part = text.mid(from, 2);
    if (part.size() != 2 || !part.at(0).isDigit() || !part.at(1).isDigit())
        return -1;
    return part.toInt();
}

// Seconds since midnight of a time typed as h:mm or h:mm:ss (24:00:00 is the
// end of the day). Throws a type mismatch for anything else.
int secondsOfDay(const QString &text)
{
    // Worked example: "9:05" gives 9 and 5 with seconds left at 0, so 9*3600+5*60 = 32700; "24:00"
    // gives 86400, while "24:01", "9:60" and "123:00" throw.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    bool valid = parts.size() == 2 || parts.size() == 3;
    int fields[3] = {0, 0, 0};
    for (int i = 0; valid && i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        bool ok = false;
        fields[i] = part.toInt(&ok);
        valid = ok && !part.isEmpty() && part.size() <= 2 && fields[i] >= 0;
    }
    valid = valid && fields[1] <= 59 && fields[2] <= 59
            && (fields[0] < 24 || (fields[0] == 24 && fields[1] == 0 && fields[2] == 0));
    if (!valid)
        throw KivError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch: '%1' is not a time").arg(text),
                       QStringLiteral("KivCards"));
    return fields[0] * 3600 + fields[1] * 60 + fields[2];
}

}  // namespace

KeyAction forKey(int box, int key, const QString &text)
{
    // Escape is tested first so it restores in every box; Enter in any other box falls through as
    // a control character and is accepted.
    if (key == Qt::Key_Escape)
        return KeyAction::Restore;
    if (isNumberBox(box) && (key == Qt::Key_Return || key == Qt::Key_Enter))
        return KeyAction::MoveNext;
    // Control characters (backspace ...) always pass.
    if (text.size() != 1 || text.at(0).unicode() < 32)
        return KeyAction::Accept;
    // Only a single printable character reaches these filters, so a key with no text or several
    // characters is never refused.
    if (isNumberBox(box) && !Digits.contains(text.at(0)))
        return KeyAction::Reject;
    if (isTimeBox(box) && !TimeCharacters.contains(text.at(0)))
        return KeyAction::Reject;
    return KeyAction::Accept;
}

Notice keyRefusal(int box)
{
    return plain(isTimeBox(box) ? QStringLiteral("You must supply Time e.g. 09:00:00")
                                : QStringLiteral("You must supply Numbers"));
}

bool isBandTime(const QString &text)
{
    if (text.size() != 8 || text.at(2) != QLatin1Char(':') || text.at(5) != QLatin1Char(':'))
        return false;
    const int hours = twoDigits(text, 0);
    const int minutes = twoDigits(text, 3);
    const int seconds = twoDigits(text, 6);
    if (hours < 0 || minutes < 0 || seconds < 0 || hours > 24 || minutes > 59 || seconds > 59)
        return false;
    // At 24 hours only a 00 minute field passes: "24:00:00" is accepted, "24:30:00" is not.
    return hours < 24 || minutes == 0;
}

std::optional<Notice> leavingCheck(int box, const QString &text, int panelsMax, bool timeBanding)
{
    // Alias names are checked only for length, so an empty name passes here; okSteps catches it
    // for rows whose label is shown.
    if (box >= FirstAliasBox && box <= LastAliasBox) {
        if (text.size() > AliasNameMaxLength)
            return plain(QStringLiteral("Sorry a max of 10 is allowed for field names"));
        return std::nullopt;
    }
    if (box == PanelsBox || box == SlotsBox) {
        if (text.isEmpty())
            return plain(QStringLiteral("You must supply a Value"));
        // toInt() gives 0 for text that is not a number, so with panelsMax 20 both "25" and "x"
        // get the 1 to 20 message.
        const int value = text.toInt();
        const int highest = box == PanelsBox ? panelsMax : Limit::MaxSlots;
        if (value < 1 || value > highest)
            return plain(QStringLiteral("A value between 1 and ") + QString::number(highest)
                         + QStringLiteral(" must be supplied"));
        return std::nullopt;
    }
    // With time banding off the band boxes are not checked at all.
    if (isBandBox(box) && timeBanding) {
        if (text.isEmpty())
            return Notice{BandTitle, QStringLiteral("You are using Time Banding you must supply a value")};
        if (isTimeBox(box) && !isBandTime(text))
            return plain(QStringLiteral("Please supply the value in the format 13:59:59"));
        return std::nullopt;
    }
    if (box == ProjectNameBox && text.isEmpty())
        return Notice{QStringLiteral("Organisation System Name"),
                      QStringLiteral("You must supply a System Name, this is used extensively")};
    return std::nullopt;
}

const QStringList &panelSizeEntries()
{
    static const QStringList entries{QStringLiteral("Default 32 max"), QStringLiteral("Large 20 max"),
                                     QStringLiteral("Medium 40 max"), QStringLiteral("Small 50 max")};
    return entries;
}

int panelSizeIndex(int panelsMax)
{
    // Maps a maximum back to its entry by position in panelMaxima(): 40 gives 2, 33 gives -1.
    const auto maxima = panelMaxima();
    for (int i = 0; i < int(maxima.size()); ++i)
        if (maxima[i] == panelsMax)
            return i;
    return -1;
}

std::optional<Notice> panelCountCheck(int panelsMax, const QString &panelsText)
{
    // An empty or non-numeric panel box reads as 0 and so never trips this check.
    if (panelsMax < panelsText.toInt())
        return plain(QStringLiteral("The number of panels you have entered is greater than that selected"));
    return std::nullopt;
}

std::optional<Notice> stickyQuestion(bool timeBanding, bool sticky, const QString &caption)
{
    if (!timeBanding || !sticky)
        return std::nullopt;
    return Notice{caption,
                  joinLines({QStringLiteral("You are using Time Banding "),
                             QStringLiteral("and you have just selected 'Sticky positioning'"),
                             QStringLiteral("Time Banding will take precedence, Continue?")}),
                  MessageIcon::Question};
}

int slotsRequired(const QString &start, const QString &end, const QString &interval, const QString &spacing)
{
    const int startSeconds = secondsOfDay(start);
    const int endSeconds = secondsOfDay(end);
    const int intervalSeconds = secondsOfDay(interval);
    bool isNumber = false;
    const double units = spacing.trimmed().toDouble(&isNumber);
    if (!isNumber)
        throw KivError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch: the slot spacing '%1' is not a number").arg(spacing),
                       QStringLiteral("KivCards"));

    // Whole minutes of the interval; seconds do not count.
    const int intervalMinutes = intervalSeconds / 60;
    // An interval of 00:00:45, for one, has 0 whole minutes and throws here.
    if (intervalMinutes == 0)
        throw KivError(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero: the slot interval is shorter than a minute"),
                       QStringLiteral("KivCards"));
    // The span as a time of day: an end before the start counts the same
    // span as the two swapped.
    const int span = std::abs(endSeconds - startSeconds) % (24 * 3600);
    // Seconds of the span are dropped: 2h30m10s gives 2 + 30/60 = 2.5 hours. Worked example:
    // 09:00:00 to 17:00:00 every 00:30:00 with spacing 2 gives 8 hours, 16 intervals and 2 + 2*16
    // = 34 slots; 24:00:00 to 00:00:00 spans 0 and gives just the spacing.
    const double hours = span / 3600 + (span % 3600 / 60) / 60.0;
    // Part intervals count: 2.5 hours at 60 minutes is 2.5 intervals, so spacing 1 gives 3.5,
    // which rounds to 4.
    const double intervals = hours / (intervalMinutes / 60.0);
    // Halves go to the even number.
    return int(std::nearbyint(units + units * intervals));
}

QList<OkStep> okSteps(const OkEntries &e)
{
    using Kind = OkStep::Kind;
    QList<OkStep> steps;
    // Each stop appends itself and returns the whole list, so any question asked earlier stays
    // ahead of it.
    auto stop = [&steps](const Notice &notice, int focusBox = -1, int focusSwitch = -1) {
        steps.append({Kind::Stop, notice, focusBox, focusSwitch});
        return steps;
    };

    if (e.readOnly)
        return stop(UserRights::refusal(UserRights::Guarded::SaveSettings));
    if (e.flipMode)
        return stop({QStringLiteral("Sorry No Save Settings during Flip mode"),
                     QStringLiteral("It is not permissable to Save Settings in Re Analyse mode")});

    // The boxes a save cannot do without: no panels, no slots or no name
    // would leave a project the board cannot show.
    const std::pair<int, QString> boxes[] = {{PanelsBox, e.panels},  {SlotsBox, e.slotsText},       {StartBox, e.start},
                                             {EndBox, e.end},        {IntervalBox, e.interval}, {SpacingBox, e.spacing},
                                             {ProjectNameBox, e.projectName}};
    // The first failing box in this order stops OK and gets the focus; later boxes are not looked
    // at.
    for (const auto &[box, text] : boxes)
        if (const auto notice = leavingCheck(box, text, e.panelsMax, e.timeBanding))
            return stop(*notice, box);

    // Worked out before the banding test, so a band time secondsOfDay cannot read throws from here
    // whether or not time banding is on.
    const int required = slotsRequired(e.start, e.end, e.interval, e.spacing);
    if (e.timeBanding) {
        // With 34 slots needed and 30 typed, this asks whether to keep 30, and No stops; a need of
        // 90 or more, or one equal to the typed value, skips the question and stops only above
        // Limit::MaxSlots.
        if (required != e.slotsText.toInt() && required < 90)
            steps.append({Kind::Ask,
                          {e.caption,
                           joinLines({QStringLiteral("You are using Time Banding "),
                                      QStringLiteral("so the number of slots required is: ") + QString::number(required),
                                      QStringLiteral("Should I use the value (") + e.slotsText
                                          + QStringLiteral(") you have supplied?")}),
                           MessageIcon::Question}});
        else if (required > Limit::MaxSlots)
            return stop({BandTitle,
                         joinLines({QStringLiteral("Your combination of Start, End, Interval and Spacing "),
                                    QStringLiteral("results in a value (") + QString::number(required)
                                        + QStringLiteral(") greater than the allowable maximum (100)")}),
                         MessageIcon::Warning});
    }
    if (!e.useDate && e.timeBanding)
        return stop({QStringLiteral("No Date when Sorting"),
                     joinLines({QStringLiteral("Warning there is a conflict!"),
                                QStringLiteral("You have opted to use No Date with Time Banding."), QString(),
                                QStringLiteral("Please amend one or the other!")}),
                     MessageIcon::Warning});
    if (e.useCustomSort && e.userSort.isEmpty())
        return stop({QStringLiteral("No Selection Criteria"),
                     joinLines({QStringLiteral("You have opted for your own query (see Sort Order)"),
                                QStringLiteral("but no fields have been selected, please correct - uncheck or select!")}),
                     MessageIcon::Warning});
    if (e.useCustomSort && e.timeBanding)
        return stop({QStringLiteral("Own Query Conflict"),
                     joinLines({QStringLiteral("You have opted for your own query (see Sort Order)"),
                                QStringLiteral("but this conflicts with your choice for Time Banding!")}),
                     MessageIcon::Warning});
    // The stop focuses chkMain(400 + row): row 3 shown without a name focuses chkMain(403).
    for (int row = 1; row <= AliasRows; ++row) {
        if (e.aliasShown[row - 1] && e.aliasNames[row - 1].isEmpty())
            return stop({QStringLiteral("Alias Settings"),
                         joinLines({QStringLiteral("You have chosen to display a label but have"),
                                    QStringLiteral("not made an entry for label number ") + QString::number(row)}),
                         MessageIcon::Information},
                        -1, 400 + row);
    }
    // The restore question comes only after every check passed, so restoring defaults still needs
    // valid entries.
    if (e.restoreDefaults)
        steps.append({Kind::Ask,
                      {e.caption,
                       joinLines({QStringLiteral("This will reset all of your existing settings"),
                                  QStringLiteral("Do you wish to continue")}),
                       MessageIcon::Question}});
    return steps;
}

}  // namespace SettingsRules
