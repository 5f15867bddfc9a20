#pragma once

#include "board/cardselection.h"
#include "reports/reportrenderer.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ProjectDatabase;
class BoardDocument;
struct ProjectSession;

// "KivCards for the Day", "Listing for the Day" and the card report: the
// report query run, the designs bound to its rows, the headings set and the
// page title put in. Nothing is shown here: an empty result is nothing, and
// the caller says NoCardsText.
class DayReports {
public:
    DayReports(ProjectDatabase &db, const ProjectSession &session, const BoardDocument &document)
        : m_db(db), m_session(session), m_document(document)
    {
    }

    static inline const QString NoCardsText = QStringLiteral(" No KivCards found. Try again");
    // The operation an error in building boardQuery is reported under.
    static inline const QString QueryOperation = QStringLiteral("Get Command Text");

    // The report query of the board's cards on the displayed date (the
    // board's view, period, time banding, re-analysis and Ignore Panel 1).
    // Throws KivError.
    BoundSql boardQuery(const QDate &displayed) const;

    // The board's cards as T cards, one per detail band (rptKivCard), read
    // by query (boardQuery). boardTitle is the board's title (lblSystem).
    // Throws KivError.
    std::optional<Report> cardsForTheDay(const BoundSql &query, const QString &boardTitle);
    // The board's cards one line each (rptAllbyDay).
    std::optional<Report> listingForTheDay(const BoundSql &query, const QString &boardTitle);
    // The same, querying the board of the displayed date.
    std::optional<Report> cardsForTheDay(const QDate &displayed, const QString &boardTitle)
    {
        return cardsForTheDay(boardQuery(displayed), boardTitle);
    }
    std::optional<Report> listingForTheDay(const QDate &displayed, const QString &boardTitle)
    {
        return listingForTheDay(boardQuery(displayed), boardTitle);
    }
    // One card as a T card, titled boardTitle + " - #" + the number.
    std::optional<Report> cardReport(qint64 kivRef, const QString &boardTitle);

    // Binding, open to tests: rptKivCard with the headings h0..h24 and the
    // columns of the rows; rptAllbyDay by the time-banding rule.
    static ReportDesign bindKivCard(const QStringList &headings, const QStringList &columns, const QString &title);
    static ReportDesign bindAllByDay(const QStringList &headings, const QStringList &columns, const QString &title,
                                     bool timeBanding);

private:
    using DesignBinder = std::function<ReportDesign(const QStringList &headings, const QStringList &columns)>;

    ReportData rows(const BoundSql &query);
    // The report of the board's cards the query reads, its design bound to
    // the headings and the rows' columns; nothing when there are no cards.
    std::optional<Report> boardReport(const BoundSql &query, const DesignBinder &bind);

    ProjectDatabase &m_db;
    const ProjectSession &m_session;
    const BoardDocument &m_document;
};
