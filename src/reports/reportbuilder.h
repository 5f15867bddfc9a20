#pragma once

#include "board/cardselection.h"
#include "reports/reportrenderer.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ProjectDatabase;
class SqlDialect;
struct FieldAlias;

// One entry of the report builder's field list.
struct BuilderField {
    QString text;       // as the list shows it
    QString qualified;  // "tblKivCards.Kiv3", "tblPanel.Display_name", ... or "*" for all fields
};

// The saved report query of a user's view row.
struct SavedReportQuery {
    int count = 0;     // Slots_Num
    QString sysView;   // CustomQry: "tblKivCards.Kiv3, tblKivCards.Kiv5, "
    QString usrView;   // UserVerofQry: "Client; Town; "
};

enum class BuilderOutput { Portrait, Landscape, Csv };

// What the builder's check boxes and date list say.
struct BuilderOptions {
    bool useDate = true;
    int criterion = 0;  // 0 date, 1 week, 2 month, 3 quarter, 4 year of the displayed date
    bool includeRemoved = false;
    bool group = true;
    bool supress = true;
    bool csvFile = false;  // the user asked for a CSV file instead of a report
};

namespace BuilderFields {

inline const QString MemoField = QStringLiteral("Memo field");
inline const QString AllFields = QStringLiteral("All fields");
constexpr int AllFieldsCount = 37;

// The field list: one entry per tblTCA row (display name, or the column
// name when it has none), then "As Entered", the colour word, "Col-Desc",
// "Memo field" and "All fields".
QList<BuilderField> list(const QList<FieldAlias> &aliases, const QString &colourWord);

// The texts of the date list, by index.
const QStringList &criteria();

// The 37 headings of "All fields" and the card columns they stand for.
const QStringList &allFieldHeadings();
const QStringList &allFieldColumns();

}  // namespace BuilderFields

// The builder's choice of fields, as its labels show it: lblUsrView holds the
// chosen texts each followed by "; ", lblSysview the qualified columns each
// followed by ", ".
class ReportChoice {
public:
    enum class Result { Added, AlreadySelected };

    static inline const QString AlreadySelectedText = QStringLiteral("You have already selected this field");
    static inline const QString AlreadySelectedTitle = QStringLiteral("Own sort selection error");

    // Adds a field. A field whose text is already contained in lblUsrView
    // (any case) is refused. The first choice after a loaded saved query
    // starts a new choice.
    Result choose(const BuilderField &field);
    void clear();
    // Shows a saved query: its labels, its count and its headings.
    void load(const SavedReportQuery &saved);

    const QString &usrView() const { return m_usrView; }
    const QString &sysView() const { return m_sysView; }
    int fieldCount() const { return m_fieldCount; }
    int savedCount() const { return m_savedCount; }
    bool csv() const { return m_csv; }
    // The memo, all fields or eight or more fields do not fit a page: they
    // can only be written to a CSV file.
    bool onlyCsv() const { return m_csv || effectiveCount() >= 8; }
    // Heading k (1-based) is the k-th chosen text.
    const QStringList &headings() const { return m_headings; }
    // The count the report works with: the saved count before a new choice.
    int effectiveCount() const { return m_fieldCount == 0 ? m_savedCount : m_fieldCount; }

    // The headings of a saved query (UserVerofQry), count of them.
    static QStringList savedHeadings(const QString &usrView, int count);

private:
    QString m_usrView;
    QString m_sysView;
    int m_fieldCount = 0;
    int m_savedCount = 0;
    bool m_csv = false;
    QStringList m_headings;
};

// A builder query ready to run.
struct BuilderQuery {
    BoundSql query;
    BoundSql anyRow;         // one row of the same cards, if there is any (no order, no sort)
    BuilderOutput output = BuilderOutput::Portrait;
    bool grouped = false;
    QString groupColumn;     // the first field's column name, when grouped
    QStringList csvHeader;   // one heading per selected column
    int fieldCount = 0;
};

// The rules of the report builder, without the window.
class ReportBuilder {
public:
    static inline const QString NothingChosenText = QStringLiteral("You must select something or choose Cancel");
    static inline const QString NothingChosenTitle = QStringLiteral("Report Builder Error");
    static inline const QString Title = QStringLiteral("Report Builder");
    static constexpr int NoDateWindowDays = 40000;

    // The query of a choice. The columns come only from the field list's
    // qualified columns (a saved list is checked again, so an edited project
    // row cannot put anything else into the SQL); values are bound. Throws
    // KivError (ColumnMissing) for a column that is not on the list. The
    // dialect is the project's (ProjectDatabase::dialect()).
    static BuilderQuery build(const SqlDialect &dialect, const ReportChoice &choice, const BuilderOptions &options,
                              const QDate &displayed, bool ignorePanel1);

    // The page title: the board's title, " - " and the date criterion or
    // " No Date Criteria", then " with Removed".
    static QString title(const QString &boardTitle, const BuilderOptions &options);

    // The report of a query's rows: landscape for six or seven fields,
    // portrait for fewer; grouped by the first field, one page per group.
    static Report makeReport(const BuilderQuery &query, const ReportChoice &choice, const BuilderOptions &options,
                             ReportData data, const QString &title);

    // Whether the query finds any card (without reading or sorting them all).
    static bool hasRows(ProjectDatabase &db, const BuilderQuery &query);
};

namespace SavedReportQueries {

// The user's saved query, when their view row holds one.
std::optional<SavedReportQuery> load(ProjectDatabase &db, const QString &userId);
// Stores the query in the user's view row (creating the row), or clears it
// when there is none; one transaction.
void store(ProjectDatabase &db, const QString &userId, const std::optional<SavedReportQuery> &query);

}  // namespace SavedReportQueries

namespace ColourTable {

// Makes sure the project has tblColours: a project without one gets a copy
// of the colours side database's (Colours.vlx in iconPath), or of the
// built-in colour names when that file is missing. One transaction.
void ensure(ProjectDatabase &db, const QString &iconPath);

}  // namespace ColourTable
