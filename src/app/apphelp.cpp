/*
 * Fills in the HelpPage for kivcards: name, summary, three usage forms, description, an Options
 * and a Files section, and a see-also. The caller passes in the files folder and manual path that
 * the Files section lists. versionLine joins the program name with KIVCARDS_VERSION.
 */
#include "app/apphelp.h"

namespace AppHelp {

// KIVCARDS_VERSION must expand to a string literal, because it is joined to the literal at compile
// time.
QString versionLine() { return QStringLiteral("kivcards " KIVCARDS_VERSION); }

HelpPage page(const QString &filesFolder, const QString &manualFile)
{
    HelpPage page;
    page.program = QStringLiteral("kivcards");
    page.summary = QStringLiteral("electronic T-card planning board");
    // Three usage lines: a project path, the full-path form with login and password, and the two
    // options.
    page.usages << QStringLiteral("[PROJECT.mdb]") << QStringLiteral("/FULL-PATH.mdb[*LOGIN[&PASSWORD]]")
                << QStringLiteral("--help | --version");
    page.description = QStringLiteral(
        "KivCards is an electronic T-card planning board: a row of panels, cards\n"
        "in slots or in time bands, a T-shaped card editor, and one project file\n"
        "(an SQLite database ending in .mdb) that several users share in a\n"
        "common folder.\n"
        "\n"
        "With no argument it opens the most recently used project. On the first\n"
        "run it starts with the first-time set-up, a login and a password of 6\n"
        "to 24 characters, and makes a starter project; afterwards with the\n"
        "sign-on. A project given on the command line is opened instead. Written\n"
        "as \"/\" and its full path, followed by \"*\" and a login and by \"&\" and a\n"
        "password, it also fills in the sign-on: //home/ann/Works.mdb*ann. A\n"
        "password on the command line can be seen by other users of the\n"
        "machine.\n");
    // Each section holds one entry with three empty leading values followed by a list of
    // term-and-text pairs.
    page.sections.push_back(
        {QStringLiteral("Options"),
         {{{}, {}, {},
           {{QStringLiteral("--help"), QStringLiteral("Prints this help and ends.")},
            {QStringLiteral("--version"), QStringLiteral("Prints the version and ends.")}}}}});
    page.sections.push_back(
        {QStringLiteral("Files"),
         {{{}, {}, {},
           {{QStringLiteral("~/.config/KivCards/KivCards.ini"),
             QStringLiteral("Per-user settings: recently used projects, each login's options and\n"
                            "password hash; readable by its owner only.")},
            {QStringLiteral("~/.local/share/KivCards/KivCards/Data/KivCards.mdb"),
             QStringLiteral("The starter project made by the first-time set-up.")},
            {manualFile, QStringLiteral("The manual, which Help opens in the web browser.")},
            {filesFolder, QStringLiteral("The move icons (Icons) and the colour list (Colours.vlx).")}}}}});
    // The see-also list names the companion command-line program's man page.
    page.seeAlso << QStringLiteral("kivcards-cli(1)");
    return page;
}

}  // namespace AppHelp
