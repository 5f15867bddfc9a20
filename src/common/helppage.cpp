/*
 * Renders one HelpPage as plain --help text (text) and as a section-1 roff man page (roff),
 * walking usages, description, sections, topics and items in the same order. On the roff side
 * every user string passes through roffEscaped, and paragraph text passes through roffText so man
 * can refill it.
 */
#include "common/helppage.h"

namespace {

// Each non-empty line gets width spaces in front and every line ends in a newline: "a\n\nb" at 2
// gives "  a\n\n  b\n", and a text ending in a newline gains one blank line.
QString indented(const QString &text, int width)
{
    const QString pad(width, QLatin1Char(' '));
    QString out;
    for (const QString &line : text.split(QLatin1Char('\n')))
        out += line.isEmpty() ? QStringLiteral("\n") : pad + line + QLatin1Char('\n');
    return out;
}

// Text for a roff input line: backslashes and hyphens spelt out (a hyphen in
// an option must stay a minus sign), and a control character at the start
// of a line made plain text.
QString roffEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\e");
        else if (c == QLatin1Char('-'))
            out += QStringLiteral("\\-");
        else
            out += c;
    }
    return out;
}

QString roffLine(const QString &line)
{
    const QString escaped = roffEscaped(line.trimmed());
    // Escaped text starting with a period or apostrophe would be read as a roff request; a leading
    // \& keeps it as text.
    if (escaped.startsWith(QLatin1Char('.')) || escaped.startsWith(QLatin1Char('\'')))
        return QStringLiteral("\\&") + escaped;
    return escaped;
}

// Paragraphs of text as filled roff text, the macro between paragraphs
// (.PP, or .IP inside an item so that its indent stays).
QString roffText(const QString &text, const QString &between = QStringLiteral(".PP\n"))
{
    QString out;
    bool paragraphOpen = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Blank lines, even ones of spaces, only close the paragraph. The separator is written
        // before the next text line and never first, so leading, trailing or repeated blanks add
        // nothing.
        if (line.trimmed().isEmpty()) {
            paragraphOpen = false;
            continue;
        }
        if (!paragraphOpen && !out.isEmpty())
            out += between;
        out += roffLine(line) + QLatin1Char('\n');
        paragraphOpen = true;
    }
    return out;
}

QString roffBold(const QString &text) { return QStringLiteral("\\fB") + roffEscaped(text) + QStringLiteral("\\fR"); }

// A macro argument in double quotes (roff has no way to escape one inside).
QString roffArgument(const QString &text)
{
    return QLatin1Char('"') + roffEscaped(text).replace(QLatin1Char('"'), QLatin1Char('\'')) + QLatin1Char('"');
}

}  // namespace

QString HelpPage::text() const
{
    QString out;
    // Later usage lines get seven spaces, the width of "usage: ", so they line up under the first.
    QString lead = QStringLiteral("usage: ");
    for (const QString &usage : usages) {
        out += lead + program + QLatin1Char(' ') + usage + QLatin1Char('\n');
        lead = QStringLiteral("       ");
    }
    if (!description.isEmpty())
        out += QLatin1Char('\n') + description;
    for (const HelpSection &section : sections) {
        out += QLatin1Char('\n') + section.title + QStringLiteral(":\n");
        for (const HelpTopic &topic : section.topics) {
            // A usage (or, without one, the heading) goes at indent 2 after a blank line and
            // pushes the topic's text and items to 4; each item's text sits 4 further in.
            int indent = 2;
            if (!topic.usage.isEmpty() || !topic.heading.isEmpty()) {
                out += QLatin1Char('\n') + indented(topic.usage.isEmpty() ? topic.heading : topic.usage, 2);
                indent = 4;
            }
            if (!topic.text.isEmpty())
                out += indented(topic.text, indent);
            for (const HelpItem &item : topic.items)
                out += indented(item.term, indent) + indented(item.text, indent + 4);
        }
    }
    return out;
}

QString HelpPage::roff(const QString &footer) const
{
    // The title line takes the quoted upper-cased name, section 1, an empty date field and the
    // quoted footer.
    QString out = QStringLiteral(".TH %1 1 \"\" %2 \"User Commands\"\n")
                      .arg(roffArgument(program.toUpper()), roffArgument(footer));
    // No hyphenation and a ragged right edge: options and file names stay
    // whole, as --help prints them.
    out += QStringLiteral(".nh\n.ad l\n");
    out += QStringLiteral(".SH NAME\n") + roffEscaped(program) + QStringLiteral(" \\- ") + roffEscaped(summary)
           + QLatin1Char('\n');
    out += QStringLiteral(".SH SYNOPSIS\n");
    for (qsizetype i = 0; i < usages.size(); ++i) {
        // Later usages are preceded by .br so each starts a new line in the filled synopsis.
        if (i > 0)
            out += QStringLiteral(".br\n");
        out += roffBold(program) + QLatin1Char(' ') + roffEscaped(usages.at(i)) + QLatin1Char('\n');
    }
    if (!description.isEmpty())
        out += QStringLiteral(".SH DESCRIPTION\n") + roffText(description);
    for (const HelpSection &section : sections) {
        out += QStringLiteral(".SH ") + roffArgument(section.title.toUpper()) + QLatin1Char('\n');
        bool first = true;
        for (const HelpTopic &topic : section.topics) {
            // A heading's .SS already separates topics; a topic without one gets .PP, except the
            // first in a section.
            if (!topic.heading.isEmpty())
                out += QStringLiteral(".SS ") + roffArgument(topic.heading) + QLatin1Char('\n');
            else if (!first)
                out += QStringLiteral(".PP\n");
            first = false;
            if (!topic.usage.isEmpty())
                out += roffBold(topic.usage) + QStringLiteral("\n.PP\n");
            out += roffText(topic.text);
            for (const HelpItem &item : topic.items)
                out += QStringLiteral(".TP\n") + roffBold(item.term) + QLatin1Char('\n')
                       + roffText(item.text, QStringLiteral(".IP\n"));
        }
    }
    if (!seeAlso.isEmpty()) {
        out += QStringLiteral(".SH \"SEE ALSO\"\n");
        QStringList pages;
        for (const QString &page : seeAlso) {
            // "kivcards(1)" gives a bold "kivcards" followed by a plain "(1)"; the entries are
            // then joined by a comma and a newline.
            const qsizetype paren = page.indexOf(QLatin1Char('('));
            pages << roffBold(page.left(paren)) + roffEscaped(page.mid(paren));
        }
        out += pages.join(QStringLiteral(",\n")) + QLatin1Char('\n');
    }
    return out;
}
