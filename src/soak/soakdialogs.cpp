#include "soak/soakdialogs.h"

#include "common/errorreport.h"
#include "soak/soakjournal.h"
#include "store/projectdatabase.h"

#include <QRegularExpression>

namespace {

const QString UnexpectedLead = QStringLiteral("An unexpected error has occurred.");
// What the program says when it cannot reach the server to open the
// project again (store/serverconnection.cpp): the connection is still lost.
const QString CannotConnectLead = QStringLiteral("Cannot connect to the KivCards server ");

DialogAnswer defaultAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
        return DialogAnswer::Ok;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return DialogAnswer::Yes;
    case MessageButtons::RetryCancel:
        return DialogAnswer::Cancel;
    }
    return DialogAnswer::Ok;
}

// The error's own line of the error report's box: "<description>, <number>".
QString errorLine(const QString &text)
{
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    return lines.size() > 3 ? lines.at(3) : text;
}

}  // namespace

void SoakDialogs::begin(Answerer answerer)
{
    m_shown.clear();
    m_answerer = std::move(answerer);
}

DialogAnswer SoakDialogs::message(const QString &title, const QString &text, MessageIcon, MessageButtons buttons)
{
    m_shown.append({title, text, buttons});
    if (m_answerer)
        if (const auto answer = m_answerer(m_shown.last()))
            return *answer;
    return defaultAnswer(buttons);
}

QString SoakDialogs::oneLine(const QString &text)
{
    static const QRegularExpression planner(QStringLiteral("\\bsoak\\d+\\b"));
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(planner, QStringLiteral("<planner>"));
    return line.simplified();
}

SoakVerdict SoakDialogs::verdict(bool done, const QString &whyNotDone) const
{
    for (const Shown &box : m_shown) {
        // The program's one word on a lost server connection (a save's own
        // included).
        if (box.title == ErrorReport::ConnectionLostTitle)
            return {SoakJournal::Lost, oneLine(box.text)};
        if (box.text.startsWith(UnexpectedLead)) {
            // Another user's lock held past the wait is the program's way of
            // saying "not now": a refusal with its own sentence.
            if (box.text.contains(ProjectLockedText))
                return {SoakJournal::Refused, oneLine(errorLine(box.text))};
            const QString error = errorLine(box.text);
            const bool lost = error.contains(ConnectionLostText) || error.startsWith(CannotConnectLead);
            return {lost ? SoakJournal::Lost : SoakJournal::Error, oneLine(error)};
        }
        if (box.title == ErrorReport::ReadOnlyTitle)
            return {SoakJournal::Error, oneLine(box.text)};
    }
    if (done)
        return {SoakJournal::Done, {}};
    if (!m_shown.isEmpty())
        return {SoakJournal::Refused, oneLine(m_shown.last().text)};
    return {SoakJournal::Refused, whyNotDone};
}
