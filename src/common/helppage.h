#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A program's help, written once and shown two ways: as the text of its
// --help and as its man page, so the two never tell different stories.
//
// Texts are written with their line breaks, as --help prints them (lines of
// at most 76 characters); the man page joins the lines of a paragraph and
// lets man fill them. A blank line separates paragraphs.
struct HelpItem {
    QString term;  // an option, a file, a variable: "--date YYYY-MM-DD"
    QString text;
};

// One part of a section: an optional heading and usage line (a command),
// paragraphs, then items.
struct HelpTopic {
    QString heading;  // a sub-heading in the man page, e.g. a command's name
    QString usage;    // shown in bold: "kivcards-cli new PATH"
    QString text;
    std::vector<HelpItem> items;
};

struct HelpSection {
    QString title;  // "Commands"; the man page writes it in capitals
    std::vector<HelpTopic> topics;
};

struct HelpPage {
    QString program;      // "kivcards-cli"
    QString summary;      // the man page's NAME line after the dash
    QStringList usages;   // each a way to run it, without the program's name
    QString description;  // said right after the usage lines
    std::vector<HelpSection> sections;
    QStringList seeAlso;  // other man pages: "kivcards(1)"

    // The --help text: "usage: " and the usage lines, the description, then
    // each section.
    QString text() const;
    // The man page (section 1) in roff; footer names the program's version.
    QString roff(const QString &footer) const;
};
