/*
 * Holds one table that describes every kivcards-cli command, and turns it into the help the tool
 * gives. commands() builds the table on first use and hands out a const reference. synopsis() and
 * commandNames() read the table for usage errors and listings. page() walks it in order to fill a
 * HelpPage: the usage lines, one topic per command, and the fixed sections on options, dates,
 * environment, exit status and files. The texts keep their own line breaks, so each help line
 * comes out as it is written here.
 */
#include "cli/clihelp.h"

#include <vector>

namespace {

// One row of the table. name is what synopsis() matches against. synopsis is the usage line
// without the program name. text is the paragraph shown under it. options are the term and
// description pairs listed after that text, and stay empty for a command that has none.
struct CommandHelp {
    QString name;
    QString synopsis;
    QString text;
    // Filled by brace lists of item() results or of the shared items below; an empty {} in a row
    // means the topic lists no options.
    std::vector<HelpItem> options;
};

// Builds a HelpItem from two UTF-8 C strings, term first and description second, so the table can
// be written with plain literals; embedded line breaks are kept as typed.
HelpItem item(const char *term, const char *text) { return {QString::fromUtf8(term), QString::fromUtf8(text)}; }

// Shared by board and report, so both list the date-view choices in the same words. The quotes in
// the term show that the shell must be given the comparison operators quoted, since < and > are
// shell redirections.
const HelpItem DateViewOption = item("--dateview \"=|<=|>=|<|>\"",
                                     "The cards of the date only, on and before it, on and after it, before\n"
                                     "it, or after it.");
// Used by board and report. Export writes its own --period item because it offers no none choice.
const HelpItem PeriodOption = item("--period none|w|m|q|y",
                                   "The week, month, quarter or year around the date, or (none) the date\n"
                                   "alone.");
// The read-only sense of --user, used by report and export. Board writes its own item because with
// --flip the same option also names the user who signs on.
const HelpItem ViewUserOption = item("--user LOGIN", "Whose view options are used.");

// Returns the command table. It is a function-local static, so C++ builds it once on the first
// call, even across threads, and keeps it until the program ends. Every caller therefore sees the
// same rows in the same order. That order is the order of the usage lines and topics in page() and
// of the names from commandNames().
const std::vector<CommandHelp> &commands()
{
    // Each row is name, synopsis, text and options, in that order. In every row the name is also
    // the first word of the synopsis, for example user and "user add LOGIN". synopsis() finds a
    // row by name, and page() prints the synopsis after the program name, so the two must agree
    // for the help to read right.
    static const std::vector<CommandHelp> table{
        {QStringLiteral("new"), QStringLiteral("new PATH"),
         QStringLiteral("Makes a new, empty project file at PATH with the default settings. An\n"
                        "existing file is never replaced. PATH may be a server database\n"
                        "(postgresql://[user@]host[:port]/dbname); one that already holds a\n"
                        "project is refused."),
         {}},
        {QStringLiteral("copy"), QStringLiteral("copy SOURCE DEST [--replace]"),
         QStringLiteral("Copies a whole project (cards with their numbers, panels, settings,\n"
                        "views, colours, flip rows, users and the card history) from a file to\n"
                        "a server database or back, in one transaction on DEST, and prints the\n"
                        "rows of each table. The rows are counted against SOURCE before DEST\n"
                        "commits; SOURCE is only read."),
         {item("--replace", "Replace the project DEST already holds (refused without it).")}},
        {QStringLiteral("generate"),
         QStringLiteral("generate PATH --cards N [--panels P] [--days D] [--seed S] [--end YYYY-MM-DD]"),
         QStringLiteral("Makes a new project at PATH filled with generated cards, for trials and\n"
                        "benchmarks. The same options and seed make the same project."),
         {item("--cards N", "How many cards (required)."),
          item("--panels P", "How many panels, 1 to 50 (default 50)."),
          item("--days D", "The cards start on the last D days up to the end date (default 3650)."),
          item("--seed S", "The generator's seed (default 1)."),
          item("--end YYYY-MM-DD", "The last day of the cards (default today).")}},
        {QStringLiteral("board"),
         QStringLiteral("board PATH [--date YYYY-MM-DD] [--user LOGIN] [--period none|w|m|q|y]"
                        " [--dateview \"=|<=|>=|<|>\"] [--flip FIELD]"),
         QStringLiteral("Prints the board the program would show for a date as JSON: its cards\n"
                        "and their places (positions in twips). The project is opened read-only\n"
                        "and left byte for byte as it was; a refusal or an error prints the\n"
                        "program's message in \"messages\" and ends with exit code 1."),
         {item("--date YYYY-MM-DD", "The date shown (default today)."),
          item("--user LOGIN", "Whose view options are used; with --flip, the user who re-analyses\n"
                               "the board (full rights, signed on)."),
          PeriodOption, DateViewOption,
          item("--flip FIELD", "The board re-analysed by a card column such as Kiv5: one panel for\n"
                               "each of its values. The file is not written.")}},
        {QStringLiteral("compact"), QStringLiteral("compact PATH --user LOGIN"),
         QStringLiteral("Compacts a project in place and prints its size before and after.\n"
                        "Refused (exit code 1) while another user holds the file."),
         {item("--user LOGIN", "The user who compacts it (full rights, signed on; required).")}},
        {QStringLiteral("find"), QStringLiteral("find PATH TERM... [--or] [--date YYYY-MM-DD]"),
         QStringLiteral("Runs the Find dialog's search and prints {\"count\": N, \"cards\": [...]}\n"
                        "in card number order. The cards must hold every TERM (at most 200).\n"
                        "The first search of an older project builds its word index, once."),
         {item("--or", "Any of the terms instead of all of them."),
          item("--date YYYY-MM-DD", "Searches the cards of that date only (default every date).")}},
        {QStringLiteral("replicate"),
         QStringLiteral("replicate PATH --ref N --option once|daily|weekly|fortnightly|monthly|weekdays|"
                        "weeks-ahead [--count K] [--from YYYY-MM-DD] [--user LOGIN] [--warn-conflicts]"),
         QStringLiteral("Copies a saved card as the card editor's Replicate dialog does and\n"
                        "prints {\"created\": [...], \"dates\": [...], \"message\": \"...\"}. A\n"
                        "booking question counts as No. Exit code 2 for a bad argument or a\n"
                        "missing card, 1 when a check stops the run."),
         {item("--ref N", "The card to copy (required)."),
          item("--option once|daily|weekly|fortnightly|monthly|weekdays|weeks-ahead",
               "How the copies follow each other (required)."),
          item("--count K", "How many copies (default 1; weeks ahead: 6)."),
          item("--from YYYY-MM-DD", "The first date (default today; weeks ahead: the card's own date)."),
          item("--user LOGIN", "The user who replicates (full rights, signed on; required)."),
          item("--warn-conflicts", "The dialog's Warn of Conflicts: on a time-banded board each copy's\n"
                                   "time is checked against the bookings already there.")}},
        {QStringLiteral("report"),
         QStringLiteral("report PATH --kind cards|listing|card|board [--date YYYY-MM-DD] [--ref N]"
                        " [--user LOGIN] [--period none|w|m|q|y] [--dateview \"=|<=|>=|<|>\"] --pdf OUT.pdf"),
         QStringLiteral("Renders \"KivCards for the Day\", \"Listing for the Day\", one card or the\n"
                        "board window's picture into a PDF file, exactly as the program prints\n"
                        "them. Exit code 1 when there are no cards."),
         {item("--kind cards|listing|card|board", "What is rendered (required)."),
          item("--date YYYY-MM-DD", "The day (default today)."),
          item("--ref N", "The card of --kind card."),
          ViewUserOption, PeriodOption, DateViewOption,
          item("--pdf OUT.pdf", "The file written (required); never a project file.")}},
        {QStringLiteral("export"),
         QStringLiteral("export PATH --fields Kiv3,Kiv4,... [--date YYYY-MM-DD] [--period w|m|q|y] [--removed]"
                        " [--user LOGIN] --csv OUT.csv"),
         QStringLiteral("Writes the report builder's CSV file: UTF-8 with a byte-order mark,\n"
                        "CRLF line ends and ISO dates; a value starting with =, +, -, @, a tab\n"
                        "or a carriage return gets a leading ' so that a spreadsheet keeps it\n"
                        "as text. Exit code 1 when there are no cards."),
         {item("--fields Kiv3,Kiv4,...", "The fields, by column (Kiv3, Kiv_memo, all ...) or by display name\n"
                                         "(required)."),
          item("--date YYYY-MM-DD", "The cards of that date (default every card)."),
          item("--period w|m|q|y", "The week, month, quarter or year of --date (today without it)."),
          item("--removed", "Removed cards too."),
          ViewUserOption,
          item("--csv OUT.csv", "The file written (required); never a project file.")}},
        {QStringLiteral("import"), QStringLiteral("import PATH --csv IN.csv --user LOGIN [--dry-run]"),
         QStringLiteral("Adds the KivCards of a CSV file to a project: the export's file, or a\n"
                        "spreadsheet's whose headings name card fields as the export does\n"
                        "(display names or columns; comma or semicolon separated, UTF-8).\n"
                        "Every card is checked as the card editor checks a card it saves, and\n"
                        "all are written in one transaction or none: a refused line is named\n"
                        "with its line in the file (the headings are line 1) and the reason,\n"
                        "exit code 1. Prints \"IN.csv: N cards added to PATH\"."),
         {item("--csv IN.csv", "The file read (required)."),
          item("--user LOGIN", "The user who imports (full rights, signed on; required)."),
          item("--dry-run", "Checks every card and says how many would be added; writes nothing.")}},
        {QStringLiteral("user"), QStringLiteral("user add LOGIN --rights full|read-only [--user LOGIN]"),
         QStringLiteral("Adds a user to this workstation's settings with a password of 6 to 24\n"
                        "characters, as the first-time set-up does."),
         {item("--rights full|read-only", "The new user's rights (required)."),
          item("--user LOGIN", "The full user, signed on, who adds the user; left out for the first\n"
                               "user.")}},
        {QStringLiteral("info"), QStringLiteral("info PATH"),
         QStringLiteral("Prints what a project file is as JSON, without changing it:\n"
                        "{\"schemaVersion\", \"programSchemaVersion\", \"needsUpgrade\", \"readOnly\",\n"
                        "\"cards\", \"panels\", \"wordIndex\": \"ready\"|\"absent\"|\"outdated\",\n"
                        "\"journalMode\"}. A file made by a newer version opens read-only."),
         {}},
        {QStringLiteral("upgrade"), QStringLiteral("upgrade PATH"),
         QStringLiteral("Brings a project made by an earlier version to this version, after a\n"
                        "copy of it as it was (<name>.before-v<N>.mdb beside it), and builds its\n"
                        "word index. Commands that change a project upgrade it the same way;\n"
                        "those that only read read an older file as it is. Prints\n"
                        "{\"fromVersion\", \"toVersion\", \"copy\", \"indexedCards\", \"wordIndex\"};\n"
                        "exit code 1 with a one-line message when it cannot."),
         {}},
        {QStringLiteral("history"), QStringLiteral("history PATH --ref N | --since YYYY-MM-DD [--user LOGIN]"),
         QStringLiteral("Prints the card history as JSON, newest first: {\"count\", \"entries\": [{\"id\",\n"
                        "\"ref\", \"at\" (UTC), \"user\" (null for a change made by another program),\n"
                        "\"kind\", \"text\", \"changes\": {column: [before, after]}}]}."),
         {item("--ref N", "The changes of one card."),
          item("--since YYYY-MM-DD", "Every change made on or after that day."),
          item("--user LOGIN", "With --since: the changes that login made.")}},
        {QStringLiteral("card"), QStringLiteral("card PATH --ref N | --new --set FIELD=VALUE ... --user LOGIN"),
         QStringLiteral("Changes a saved card, or adds one, exactly as the card editor's save\n"
                        "does: the same checks and messages (posting into the past, the card\n"
                        "lock, the overbooking questions answered No, the fields' rules, a card\n"
                        "changed meanwhile). Prints {\"ref\": N}; exit code 1 with the program's\n"
                        "message when a check refuses."),
         {item("--ref N", "The card to change."),
          item("--new", "A new card (panel 1 unless Owning_Panel is set)."),
          item("--set FIELD=VALUE", "A field by column: Owning_Panel, Kiv_Start, Kiv_End (YYYY-MM-DD),\n"
                                    "Start_Time, End_Time (hh:mm), Kiv3..Kiv20 (30 characters at most),\n"
                                    "Kiv_memo, Colour (0x00BBGGRR), Completed, Removed (yes|no). Repeat it."),
          item("--user LOGIN", "The user who saves (full rights, signed on; required).")}},
        {QStringLiteral("soak"),
         QStringLiteral("soak PROJECT --workers N --seconds S [--kill-every S] [--restart-server-every S"
                        " --server-data DIR] [--lock-every S] [--lock-seconds S] [--think-ms MS] [--pause-ms MS]"
                        " [--seed N] [--journals DIR] --json OUT.json"),
         QStringLiteral("Puts a project through a busy office: N planners (processes of their own,\n"
                        "logins soak01, soak02 ...) open boards, open and save cards, drag them,\n"
                        "replicate, find, replace and fast-create cards for S seconds, while the\n"
                        "faults asked for happen. Then it checks the project against what each\n"
                        "planner journalled: no committed change missing or written over unseen, no\n"
                        "card doubled or half-written, the card history complete, the project sound\n"
                        "and its word index in agreement with a scan. Prints a table (latencies,\n"
                        "refusals, errors, processor shares) and writes OUT.json; exit code 1 when a\n"
                        "check fails. Its planners write to the project without signing on: run\n"
                        "it on a copy."),
         {item("--workers N", "How many planners (default 3)."),
          item("--seconds S", "How long they work (default 60)."),
          item("--kill-every S", "Kills a planner's process (SIGKILL) every S seconds and starts it\n"
                                 "again; measures how long its card lock kept binding the others."),
          item("--restart-server-every S", "Stops the server the hard way (pg_ctl stop -m immediate) every S\n"
                                           "seconds and starts it again; needs --server-data."),
          item("--server-data DIR", "The folder scripts/pg-test-server.sh start DIR made for the server."),
          item("--lock-every S", "Locks the project file from outside every S seconds, as a backup\n"
                                 "tool copying it would (a file project)."),
          item("--lock-seconds S", "How long each outside lock is held (default 3)."),
          item("--think-ms MS", "The longest a planner keeps a card open before saving (default 1000)."),
          item("--pause-ms MS", "The longest pause between a planner's operations (default 500)."),
          item("--seed N", "The planners' choices (default 1)."),
          item("--journals DIR", "Keeps the planners' journals in DIR (default: a temporary folder,\n"
                                 "kept only when the soak fails)."),
          item("--json OUT.json", "The result (required).")}},
    };
    // Returned by const reference, so callers neither copy the rows nor can change them.
    return table;
}

// Says what the tool does and that results go to standard output and messages to standard error.
// It stays a C string until page() converts it from UTF-8.
const char *const Intro =
    "kivcards-cli works on KivCards project files without a window: it makes\n"
    "projects, prints the board as JSON, searches, replicates cards, renders\n"
    "reports, exports and imports cards, compacts and upgrades a project,\n"
    "adds users and puts a copy of a project through a busy office (soak).\n"
    "Results go to standard output, messages to standard error.\n";

// Says which commands need a signed-on --user and where passwords come from. This list of commands
// is plain text, not drawn from the table. A command that starts or stops needing a login must
// therefore be changed here as well as in its own row. The leading newline, after Intro's closing
// one, leaves a blank line between the two paragraphs once page() joins them.
const char *const LoginHelp =
    "\n"
    "Commands that change cards or compact a project (replicate, import,\n"
    "card, compact, board --flip) need\n"
    "--user LOGIN: a user of this workstation with full rights, signed on with\n"
    "the password stored for it. The password comes from the environment\n"
    "variable KIVCARDS_PASSWORD or is asked for on the terminal; it is never\n"
    "an argument. Commands that only read (board, find, report, export,\n"
    "info, history), upgrade, and\n"
    "new and generate, which make a new file, need no login; there --user\n"
    "only chooses whose view options are used.\n"
    "\n"
    "user add LOGIN adds a user with its password (KIVCARDS_PASSWORD or typed\n"
    "twice). The first user of a workstation is added without --user; after\n"
    "that a full user adds users: --user with KIVCARDS_PASSWORD, and the new\n"
    "user's password in KIVCARDS_NEW_PASSWORD or typed twice.\n";

}  // namespace

namespace CliHelp {

// Scans the table in order and compares names exactly, with case-sensitive QString equality; the
// first matching row wins. For example, "compact" gives "compact PATH --user LOGIN".
QString synopsis(const QString &name)
{
    for (const CommandHelp &command : commands())
        if (command.name == name)
            return command.synopsis;
    // An unknown name gives an empty QString rather than an error, so a caller that quotes it must
    // cope with an empty usage line.
    return {};
}

// Builds a fresh list on each call, in table order: new, copy, generate, board and so on, ending
// with soak.
QStringList commandNames()
{
    QStringList names;
    for (const CommandHelp &command : commands())
        names << command.name;
    return names;
}

// The compiler joins the adjacent literals, so KIVCARDS_VERSION must expand to a narrow string
// literal. With 1.2.3 the result is "kivcards-cli 1.2.3".
QString versionLine() { return QStringLiteral("kivcards-cli " KIVCARDS_VERSION); }

// Assembles the whole help page from the table and the fixed texts. The page is rebuilt on every
// call and holds its own QString copies of every text.
HelpPage page()
{
    HelpPage page;
    // The program name is reused below as the prefix of each command heading, so changing it here
    // renames every heading too.
    page.program = QStringLiteral("kivcards-cli");
    page.summary = QStringLiteral("work on KivCards planning boards from the command line");
    // The Commands section starts with no topics. The loop fills it, and it is moved into the page
    // only once it is complete.
    HelpSection commandSection{QStringLiteral("Commands"), {}};
    // One pass yields two things per row. The bare synopsis goes to the usage list. A topic gets
    // as its heading the program name, a space and the synopsis, such as "kivcards-cli info PATH",
    // followed by the row's text and options.
    for (const CommandHelp &command : commands()) {
        page.usages << command.synopsis;
        commandSection.topics.push_back(
            {command.name, page.program + QLatin1Char(' ') + command.synopsis, command.text, command.options});
    }
    // Intro ends with a newline and LoginHelp begins with one, so the joined description has a
    // blank line between the two paragraphs.
    page.description = QString::fromUtf8(Intro) + QString::fromUtf8(LoginHelp);
    // Commands is pushed before the fixed sections, so the help lists the commands first and the
    // general sections after them, in the order pushed below.
    page.sections.push_back(std::move(commandSection));
    // Each remaining section holds a single topic whose name, heading and text are the three
    // leading empty {}, so only its item list shows. --help and --version live here because they
    // are not rows of the command table.
    page.sections.push_back(
        {QStringLiteral("Options"),
         {{{}, {}, {}, {item("--help", "Prints this help and ends."), item("--version", "Prints the version and ends.")}}}});
    // Dates is the reverse of its neighbours: its topic has text and an empty item list.
    page.sections.push_back(
        {QStringLiteral("Dates"),
         {{{}, {}, QStringLiteral("Dates are written YYYY-MM-DD, from 0001-01-01 to 9999-12-31, the dates a\n"
                                  "project holds."), {}}}});
    // These entries only describe the variables; this function reads none of them.
    page.sections.push_back(
        {QStringLiteral("Environment"),
         {{{}, {}, {},
           {item("KIVCARDS_PASSWORD", "The password of --user (of the first user for user add)."),
            item("KIVCARDS_NEW_PASSWORD", "The new user's password when a full user adds a user."),
            item("QT_QPA_PLATFORM", "The Qt platform; offscreen when not set, so that no display is\n"
                                    "needed.")}}}});
    // The codes agree with those declared for runCli: 0 done, 1 refused or failed, 2 a bad
    // argument. Code 2 is also given here for a file that is not a project.
    page.sections.push_back(
        {QStringLiteral("Exit status"),
         {{{}, {}, {},
           {item("0", "Done."), item("1", "Refused or failed: the message says why."),
            item("2", "A bad argument or a file that is not a project; the usage follows.")}}}});
    // The path is written with ~ as a user would type it; nothing here expands it.
    page.sections.push_back(
        {QStringLiteral("Files"),
         {{{}, {}, {},
           {item("~/.config/KivCards/KivCards.ini",
                 "The users of this workstation and their options, readable by its\n"
                 "owner only.")}}}});
    // kivcards(1) is the only see-also entry.
    page.seeAlso << QStringLiteral("kivcards(1)");
    return page;
}

}  // namespace CliHelp
