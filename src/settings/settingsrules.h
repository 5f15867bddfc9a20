#pragma once

#include "common/notice.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The editing rules of the project settings dialog, without the widgets. The
// dialog's controls are numbered page x 100 + row (txtMain(0) the number of
// panels, txtMain(202) the band start, txtMain(501) the project name ...),
// and the rules speak of them by those numbers.
namespace SettingsRules {

// Boxes with keyboard filters and checks.
constexpr int PanelsBox = 0;
constexpr int SlotsBox = 2;
constexpr int StartBox = 202;
constexpr int EndBox = 203;
constexpr int IntervalBox = 204;
constexpr int SpacingBox = 205;
constexpr int FirstAliasBox = 401;
constexpr int LastAliasBox = 425;
constexpr int ProjectNameBox = 501;
constexpr int AliasRows = 25;
constexpr int FirstListedAliasRow = 8;  // rows 8..25 (Kiv3..Kiv20) have a drop-down switch
constexpr int AliasListSwitchOffset = 50;
constexpr int AliasNameMaxLength = 10;

// What a key typed into a text box does.
enum class KeyAction {
    Accept,   // typed as usual
    Reject,   // dropped, with a beep and keyRefusal()
    MoveNext, // Enter in the Panels page's boxes: the focus moves on
    Restore,  // Escape: the text the box held when it got the focus comes back
};
KeyAction forKey(int box, int key, const QString &text);
Notice keyRefusal(int box);

// The check made when a text box loses the focus; nothing when it passes.
std::optional<Notice> leavingCheck(int box, const QString &text, int panelsMax, bool timeBanding);

// hh:mm:ss with hours up to 24 (and then no minutes), minutes and seconds up to 59.
bool isBandTime(const QString &text);

// The panel-size list: entry i allows panelMaxima()[i] panels.
const QStringList &panelSizeEntries();
constexpr std::array<int, 4> panelMaxima() { return {32, 20, 40, 50}; }
// The entry for a maximum; -1 (no selection) for any other number.
int panelSizeIndex(int panelsMax);

// After a list choice: the panel box holding more panels than the size allows.
std::optional<Notice> panelCountCheck(int panelsMax, const QString &panelsText);

// A switch losing the focus while both time banding and sticky positioning
// are on: the Yes/No question, titled with the dialog's caption.
std::optional<Notice> stickyQuestion(bool timeBanding, bool sticky, const QString &caption);

// The slots a time-banded panel needs: spacing + spacing x the number of
// intervals between start and end. Throws KivError when a time is not a time,
// the interval is zero or the spacing is not a number.
int slotsRequired(const QString &start, const QString &end, const QString &interval, const QString &spacing);

// What OK looks at.
struct OkEntries {
    bool readOnly = false;
    bool flipMode = false;
    int panelsMax = 0;
    QString panels, projectName;
    QString caption;  // the dialog's caption, the title of its questions
    QString start, end, interval, spacing, slotsText;
    bool timeBanding = false;
    bool useDate = false;
    bool useCustomSort = false;
    QString userSort;
    std::array<bool, AliasRows> aliasShown{};
    std::array<QString, AliasRows> aliasNames;
    bool restoreDefaults = false;
};

// One message of OK: a stop (the dialog stays open, the focus goes to the
// box or switch named, if any) or a Yes/No question whose No stops.
struct OkStep {
    enum class Kind { Stop, Ask };
    Kind kind = Kind::Stop;
    Notice notice;
    int focusBox = -1;     // txtMain index
    int focusSwitch = -1;  // chkMain index
};

// The messages OK shows, in order; when the last is a stop, nothing is saved.
// Questions answered Yes lead to the save (or the restore when
// entries.restoreDefaults). Before the band check, the boxes whose emptiness
// or range would spoil the project (panels, slots, band times, project name)
// are checked as leaving them checks them. Throws KivError (from
// slotsRequired) when the band times cannot be worked out.
QList<OkStep> okSteps(const OkEntries &entries);

// True when the steps end in a stop.
inline bool stops(const QList<OkStep> &steps) { return !steps.isEmpty() && steps.last().kind == OkStep::Kind::Stop; }

}  // namespace SettingsRules
