#include "store/projectgenerator.h"

#include "common/errornumbers.h"
#include "common/kiverror.h"
#include "store/cardhistory.h"
#include "store/fulltextindex.h"
#include "store/projectdatabase.h"
#include "store/schema.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// std::mt19937_64 gives the same numbers on every platform; the standard
// distributions do not, so the bounded draws are made here.
class GeneratorRandom {
public:
    explicit GeneratorRandom(quint64 seed) : m_engine(seed) {}

    // A bound of 0 or 1 returns 0 without drawing, so with a single panel the panel choice takes
    // nothing from the engine and later draws shift accordingly. below(44) gives 0 to 43.
    int below(int bound) { return bound <= 1 ? 0 : int(m_engine() % quint64(bound)); }
    // percent(90) is true for 90 of the 100 values that below(100) can give.
    bool percent(int chance) { return below(100) < chance; }
    // Returns a reference into the list itself; the list must outlive the reference.
    template<typename List>
    const auto &pick(const List &list) { return list.at(below(int(list.size()))); }

private:
    std::mt19937_64 m_engine;
};

// Word lists the card texts are made from. Every text fits the 30 characters
// a card field takes.
class SampleTexts {
public:
    // All pools are built here from the shared random numbers, before any card is drawn;
    // reordering these loops changes every card a seed gives.
    explicit SampleTexts(GeneratorRandom &random)
    {
        const QStringList firstNames{
            QStringLiteral("Alice"),   QStringLiteral("Ahmed"),   QStringLiteral("Björn"),    QStringLiteral("Chloé"),
            QStringLiteral("Dmitri"),  QStringLiteral("Eleanor"), QStringLiteral("François"), QStringLiteral("Grace"),
            QStringLiteral("Hannah"),  QStringLiteral("Ian"),     QStringLiteral("José"),     QStringLiteral("Kate"),
            QStringLiteral("Łukasz"),  QStringLiteral("Mary"),    QStringLiteral("Niamh"),    QStringLiteral("Olu"),
            QStringLiteral("Priya"),   QStringLiteral("Renée"),   QStringLiteral("Siobhán"),  QStringLiteral("Søren"),
            QStringLiteral("Tom"),     QStringLiteral("Zoë"),     QStringLiteral("Wei"),      QStringLiteral("Yusuf")};
        const QStringList surnames{
            QStringLiteral("O'Brien"), QStringLiteral("Smith"),   QStringLiteral("Müller"),  QStringLiteral("García"),
            QStringLiteral("Nguyễn"),  QStringLiteral("D'Arcy"),  QStringLiteral("Jones"),   QStringLiteral("Kowalski"),
            QStringLiteral("Patel"),   QStringLiteral("Brown"),   QStringLiteral("O'Neill"), QStringLiteral("Lefèvre"),
            QStringLiteral("Taylor"),  QStringLiteral("Okafor"),  QStringLiteral("Walsh"),   QStringLiteral("Åberg"),
            QStringLiteral("Evans"),   QStringLiteral("Hughes"),  QStringLiteral("Khan"),    QStringLiteral("Murphy")};
        const QStringList companies{QStringLiteral("& Sons"), QStringLiteral("Ltd"), QStringLiteral("& Co"),
                                    QStringLiteral("Café"), QStringLiteral("\"The Works\"")};
        // below(10) picks the form: 0 gives a company name, 1 "surname, first name", 2 a quoted
        // nickname such as Grace "Gra" Walsh, and 3 to 9 the plain "first surname".
        for (int i = 0; i < NamePoolSize; ++i) {
            const QString &first = random.pick(firstNames);
            const QString &last = random.pick(surnames);
            QString name;
            switch (random.below(10)) {
            case 0: name = last + QLatin1Char(' ') + random.pick(companies); break;
            case 1: name = last + QStringLiteral(", ") + first; break;
            case 2: name = first + QStringLiteral(" \"") + first.left(3) + QStringLiteral("\" ") + last; break;
            default: name = first + QLatin1Char(' ') + last; break;
            }
            m_names << fit(name);
        }

        m_jobs = QStringList{
            QStringLiteral("Boiler service"),          QStringLiteral("Fit 3 radiators"),
            QStringLiteral("Rewire kitchen"),          QStringLiteral("Survey - 50% deposit paid"),
            QStringLiteral("Replace \"smart\" meter"), QStringLiteral("10% discount agreed"),
            QStringLiteral("Annual inspection"),       QStringLiteral("Leak under sink"),
            QStringLiteral("Install EV charger"),      QStringLiteral("Quote: €1,250 + VAT"),
            QStringLiteral("Fit new consumer unit"),   QStringLiteral("Bleed radiators"),
            QStringLiteral("Déjà vu - callback"),      QStringLiteral("Tiling 12m² bathroom"),
            QStringLiteral("Gutter clearance"),        QStringLiteral("Customer's own parts"),
            QStringLiteral("PAT testing (40 items)"),  QStringLiteral("Damp survey"),
            QStringLiteral("Fit thermostat 100% off"), QStringLiteral("Unblock drain")};

        const QStringList streets{QStringLiteral("High St"),      QStringLiteral("Mill Lane"),
                                  QStringLiteral("Church Rd"),    QStringLiteral("Station Rd"),
                                  QStringLiteral("Queen's Walk"), QStringLiteral("Bahnhofstraße"),
                                  QStringLiteral("Rue de l'Église"), QStringLiteral("Green Close")};
        const QStringList towns{QStringLiteral("Ely"),     QStringLiteral("Reading"),  QStringLiteral("Zürich"),
                                QStringLiteral("Malmö"),   QStringLiteral("Kraków"),   QStringLiteral("St Helen's"),
                                QStringLiteral("Bristol"), QStringLiteral("Derby"),    QStringLiteral("Cork"),
                                QStringLiteral("York"),    QStringLiteral("Lyon"),     QStringLiteral("Bath")};
        // The number fills %1 first, and the street and town then take %2 and %3, as in "42 Mill
        // Lane, Ely"; house numbers run from 1 to 180.
        for (int i = 0; i < PlacePoolSize; ++i)
            m_places << fit(QStringLiteral("%1 %2, %3")
                                .arg(1 + random.below(180))
                                .arg(random.pick(streets), random.pick(towns)));

        // These take no random draws: i = 7 gives "01632 960007", so the pool holds 1,000 distinct
        // numbers.
        for (int i = 0; i < PhonePoolSize; ++i)
            m_phones << QStringLiteral("01632 960%1").arg(i, 3, 10, QLatin1Char('0'));

        m_memos = QStringList{
            QStringLiteral("Customer asked for a call 30 minutes before arrival."),
            QStringLiteral("Key with neighbour at no. 14 - \"ring twice\"."),
            QStringLiteral("Parking permit needed; 20% surcharge agreed."),
            QStringLiteral("Dog on site. Access via side gate, code 4471."),
            QStringLiteral("Follow-up from last visit: réparation garantie.")};

        m_users = QStringList{QStringLiteral("planner"), QStringLiteral("jsmith"), QStringLiteral("mgarcia"),
                              QStringLiteral("admin")};

        const QStringList trades{QStringLiteral("Gas"),     QStringLiteral("Electrics"), QStringLiteral("Plumbing"),
                                 QStringLiteral("Joinery"), QStringLiteral("Surveys"),   QStringLiteral("Roofing")};
        // These take no random draws either: panel i takes first name i and trade i, each counted
        // modulo its list, so i = 6 gives "François - Gas", cut to the panel name length
        // afterwards.
        for (int i = 0; i < ProjectGenerator::MaxPanels; ++i)
            m_panelNames << QStringLiteral("%1 - %2")
                                .arg(firstNames.at(i % firstNames.size()), trades.at(i % trades.size()))
                                .left(Schema::PanelNameMaxLength);

        // Pastel card colours, 0x00BBGGRR.
        m_colours = {0x80FFFF, 0xFFC0C0, 0xC0FFC0, 0xC0C0FF, 0xFF80FF, 0x80C0FF,
                     0xFFFF80, 0xE0E0E0, 0xA0E0FF, 0xD0A0FF, 0x90EE90, 0xFFE4C4};
    }

    const QStringList &names() const { return m_names; }
    const QStringList &jobs() const { return m_jobs; }
    const QStringList &places() const { return m_places; }
    const QStringList &phones() const { return m_phones; }
    const QStringList &memos() const { return m_memos; }
    const QStringList &users() const { return m_users; }
    const QStringList &panelNames() const { return m_panelNames; }
    const std::vector<quint32> &colours() const { return m_colours; }

private:
    // These fixed pool sizes are counts of draws as well as of texts, so changing one shifts every
    // later draw.
    static constexpr int NamePoolSize = 4096;
    static constexpr int PlacePoolSize = 2048;
    static constexpr int PhonePoolSize = 1000;

    // Trimming comes after cutting, so a space left at the end by the cut is removed too.
    static QString fit(const QString &text) { return text.left(Schema::CardTextMaxLength).trimmed(); }

    QStringList m_names, m_jobs, m_places, m_phones, m_memos, m_users, m_panelNames;
    std::vector<quint32> m_colours;
};

// How many cards start on each day: the board's use grows by about half
// again every year, and weekends are quiet. A million cards over ten years
// put about 1,500 cards on the busiest recent working days.
class DaySchedule {
public:
    // The first day is days - 1 before lastDay, so one day means only lastDay. A day one year
    // before the last weighs exp(-0.425), about 0.65, against 1.0 for the last day. dayOfWeek()
    // runs 1 (Monday) to 7, hence the -1, giving Saturday 0.35 and Sunday 0.15.
    DaySchedule(int cards, int days, const QDate &lastDay) : m_firstDay(lastDay.addDays(-(days - 1)))
    {
        static constexpr double GrowthPerYear = 0.425;
        static constexpr double WeekdayWeight[7] = {1.0, 1.0, 1.0, 1.0, 1.0, 0.35, 0.15};  // Monday first
        std::vector<double> weights(static_cast<size_t>(days));
        for (int day = 0; day < days; ++day) {
            const double yearsBeforeLast = double(days - 1 - day) / 365.25;
            weights[size_t(day)] = std::exp(-GrowthPerYear * yearsBeforeLast)
                                 * WeekdayWeight[m_firstDay.addDays(day).dayOfWeek() - 1];
        }
        double total = 0;
        for (double weight : weights)
            total += weight;
        // Rounding the running total keeps the sum exact.
        m_counts.resize(size_t(days));
        double running = 0;
        qint64 placed = 0;
        // Each day gets the rounded share of the running total minus what was already placed. Ten
        // cards over three equal days round to 3, 7 and 10, giving 3, 4 and 3. The last day's
        // total reaches cards, so the counts add up to cards exactly, and zero cards gives zeros.
        for (int day = 0; day < days; ++day) {
            running += weights[size_t(day)];
            const qint64 upTo = std::llround(double(cards) * running / total);
            m_counts[size_t(day)] = int(upTo - placed);
            placed = upTo;
        }
    }

    int days() const { return int(m_counts.size()); }
    int cardsOn(int day) const { return m_counts[size_t(day)]; }
    QDate date(int day) const { return m_firstDay.addDays(day); }

private:
    QDate m_firstDay;
    std::vector<int> m_counts;
};

// ISO date texts for the days a card refers to (creation up to 120 days
// before its start, end up to a few days after), made once.
class DateTexts {
public:
    // The texts run from LeadDays before the first day to TrailDays after the last. That covers
    // every offset CardWriter asks for: creation as early as 119 days before a start, and ends up
    // to 3 days after the last day.
    DateTexts(const QDate &firstDay, int days) : m_origin(firstDay.addDays(-LeadDays))
    {
        const int count = LeadDays + days + TrailDays;
        m_texts.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            m_texts.push_back(m_origin.addDays(i).toString(Qt::ISODate));
    }
    // The text of the day `offset` days after the schedule's first day.
    const QString &at(int offset) const { return m_texts[size_t(offset + LeadDays)]; }

    static constexpr int LeadDays = 120;
    static constexpr int TrailDays = 8;

private:
    QDate m_origin;
    std::vector<QString> m_texts;
};

// Quarter-hour times of day as "HH:mm:ss".
class QuarterHours {
public:
    QuarterHours()
    {
        // Quarter q is q / 4 hours and q % 4 × 15 minutes: q = 30 gives "07:30:00".
        for (int q = 0; q < 96; ++q)
            m_texts << QStringLiteral("%1:%2:00").arg(q / 4, 2, 10, QLatin1Char('0')).arg(q % 4 * 15, 2, 10, QLatin1Char('0'));
    }
    const QString &at(int quarter) const { return m_texts.at(quarter); }

private:
    QStringList m_texts;
};

// Fast bulk loading for the generating connection only: no journal and no
// syncing while the new file is filled (a failure deletes the file anyway),
// the project's own modes put back afterwards.
class BulkLoadMode {
public:
    // The modes are read before they are changed, so the destructor can restore them. A negative
    // cache_size is in KiB in SQLite, so -65536 asks for 64 MiB of page cache.
    explicit BulkLoadMode(ProjectDatabase &db)
        : m_db(db),
          m_journalMode(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString()),
          m_synchronous(db.scalar(QStringLiteral("PRAGMA synchronous")).toInt())
    {
        db.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
        db.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        db.exec(QStringLiteral("PRAGMA cache_size=-65536"));
        db.exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
    }
    // generate() creates this object before its Transaction, so the destructor runs after the
    // transaction has ended and switches the journal mode outside it.
    ~BulkLoadMode()
    {
        try {
            m_db.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(safeJournalMode()));
            m_db.exec(QStringLiteral("PRAGMA synchronous=%1").arg(m_synchronous));
        } catch (const KivError &) {
            // The connection is closed with the generator; the next one sets its own modes.
        }
    }
    BulkLoadMode(const BulkLoadMode &) = delete;
    BulkLoadMode &operator=(const BulkLoadMode &) = delete;

private:
    QString safeJournalMode() const
    {
        static const QStringList modes{QStringLiteral("delete"), QStringLiteral("truncate"), QStringLiteral("persist"),
                                       QStringLiteral("memory"), QStringLiteral("wal")};
        return modes.contains(m_journalMode.toLower()) ? m_journalMode : QStringLiteral("DELETE");
    }

    ProjectDatabase &m_db;
    QString m_journalMode;
    int m_synchronous;
};

// The card table's indexes are dropped before the load and built once after
// it, from their own stored definitions.
class DeferredCardIndexes {
public:
    explicit DeferredCardIndexes(ProjectDatabase &db) : m_db(db)
    {
        // Indexes with a NULL sql are the automatic ones behind UNIQUE or PRIMARY KEY constraints;
        // SQLite cannot drop them, so they stay.
        QSqlQuery query = db.exec(QStringLiteral(
            "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'tblKivCards' AND sql IS NOT NULL"));
        QStringList names;
        while (query.next()) {
            names << query.value(0).toString();
            m_definitions << query.value(1).toString();
        }
        // The reading statement is finished before the DROPs, so it is no longer active while they
        // change the schema.
        query.finish();
        // A double quote inside a name is doubled so that the name stays one quoted identifier:
        // a"b becomes "a""b".
        for (const QString &name : names)
            db.exec(QStringLiteral("DROP INDEX \"%1\"").arg(QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
    }
    // The definitions are the stored CREATE INDEX statements, run again unchanged.
    void rebuild()
    {
        for (const QString &definition : m_definitions)
            m_db.exec(definition);
    }

private:
    ProjectDatabase &m_db;
    QStringList m_definitions;
};

// One prepared INSERT, bound and run once per card.
class CardInserter {
public:
    // The statement is prepared on the raw handle, so each insert() costs only the binding and one
    // execution. X_Coord is the literal 0; the other 21 values are positional.
    explicit CardInserter(ProjectDatabase &db) : m_query(db.handle())
    {
        if (!m_query.prepare(QStringLiteral(
                "INSERT INTO tblKivCards (Owning_Panel, Kiv_Start, Kiv_End, Start_Time, End_Time, Kiv3, Kiv4, Kiv5,"
                " Kiv6, Kiv_memo, Colour, Completed, Completed_Date, Removed, Removed_Date, Removed_by,"
                " Removed_Reason, Created_date, Card_Date, User_Id, X_Coord, Y_Coord)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)")))
            throw translateSqlError(m_query.lastError());
    }

    // The order must match the column list of the INSERT, because bind() uses each value as a
    // placeholder index: YCoord = 20 is the last ?.
    enum Column {
        OwningPanel, KivStart, KivEnd, StartTime, EndTime, Kiv3, Kiv4, Kiv5, Kiv6, KivMemo, Colour, Completed,
        CompletedDate, Removed, RemovedDate, RemovedBy, RemovedReason, CreatedDate, CardDate, UserId, YCoord
    };

    void bind(Column column, const QVariant &value) { m_query.bindValue(int(column), value); }
    void insert()
    {
        if (!m_query.exec())
            throw translateSqlError(m_query.lastError());
    }

private:
    QSqlQuery m_query;
};

// Writes the cards day by day, keeping the counts the summary needs.
class CardWriter {
public:
    CardWriter(const GeneratorOptions &options, const DaySchedule &schedule, GeneratorRandom &random,
               const SampleTexts &texts)
        : m_options(options), m_schedule(schedule), m_random(random), m_texts(texts),
          m_dates(schedule.date(0), schedule.days())
    {
    }

    // Every card binds all 21 values, so no value from the previous card is left behind. inPanel
    // has panels + 1 entries so that panel numbers starting at 1 can index it directly; entry 0
    // stays 0.
    void write(CardInserter &inserter)
    {
        const QVariant nullText(QMetaType(QMetaType::QString));
        const QVariant nullNumber(QMetaType(QMetaType::Double));
        const QString neverCaptured = QStringLiteral("Never captured");
        std::vector<int> inPanel(size_t(m_options.panels) + 1);

        for (int day = 0; day < m_schedule.days(); ++day) {
            std::fill(inPanel.begin(), inPanel.end(), 0);
            // Only days before the last can hold completed cards.
            const bool past = day < m_schedule.days() - 1;
            int shown = 0;
            for (int n = 0; n < m_schedule.cardsOn(day); ++n) {
                const int panel = 1 + m_random.below(m_options.panels);
                const int startQuarter = 28 + m_random.below(44);  // 07:00 .. 17:45
                // A start of 40 (10:00) with below(16) = 3 ends at 44 (11:00).
                const int endQuarter = std::min(95, startQuarter + 1 + m_random.below(16));
                const int endDay = day + (m_random.percent(90) ? 0 : 1 + m_random.below(3));
                // createdDay may fall before the first day. The date texts hold those days, down
                // to offset -119.
                const int createdDay = day - m_random.below(DateTexts::LeadDays);
                // savedDay lies between creation and start inclusive: day 10 created at -20 saves
                // somewhere from -20 to 10.
                const int savedDay = createdDay + m_random.below(day - createdDay + 1);
                const bool removed = m_random.percent(2);
                // The 12% draw happens only for a card that is not removed and is on a past day,
                // so those cards take one draw less from the engine.
                const bool completed = !removed && past && m_random.percent(12);

                inserter.bind(CardInserter::OwningPanel, panel);
                inserter.bind(CardInserter::KivStart, m_dates.at(day));
                inserter.bind(CardInserter::KivEnd, m_dates.at(endDay));
                inserter.bind(CardInserter::StartTime, m_quarters.at(startQuarter));
                inserter.bind(CardInserter::EndTime, m_quarters.at(endQuarter));
                inserter.bind(CardInserter::Kiv3, m_random.pick(m_texts.names()));
                inserter.bind(CardInserter::Kiv4, m_random.pick(m_texts.jobs()));
                inserter.bind(CardInserter::Kiv5, m_random.pick(m_texts.places()));
                inserter.bind(CardInserter::Kiv6, m_random.percent(85) ? QVariant(m_random.pick(m_texts.phones())) : nullText);
                inserter.bind(CardInserter::KivMemo, m_random.percent(10) ? QVariant(m_random.pick(m_texts.memos())) : nullText);
                inserter.bind(CardInserter::Colour, qint64(m_random.pick(m_texts.colours())));
                inserter.bind(CardInserter::Completed, completed ? 1 : 0);
                inserter.bind(CardInserter::CompletedDate, completed ? QVariant(m_dates.at(endDay)) : nullText);
                inserter.bind(CardInserter::Removed, removed ? 1 : 0);
                inserter.bind(CardInserter::RemovedDate, removed ? QVariant(m_dates.at(savedDay)) : nullText);
                inserter.bind(CardInserter::RemovedBy, removed ? QVariant(m_random.pick(m_texts.users())) : nullText);
                inserter.bind(CardInserter::RemovedReason, removed ? QVariant(neverCaptured) : nullText);
                inserter.bind(CardInserter::CreatedDate, m_dates.at(createdDay));
                inserter.bind(CardInserter::CardDate, m_dates.at(savedDay));
                inserter.bind(CardInserter::UserId, m_random.pick(m_texts.users()));
                // Most cards keep the place they were dropped at: the bottom
                // edge of their slot; some were never moved.
                const int slot = inPanel[size_t(panel)];
                inserter.bind(CardInserter::YCoord,
                              m_random.percent(80) ? QVariant(950.0 + 350.0 * slot + m_random.below(4) * 10) : nullNumber);
                inserter.insert();

                // Removed cards take no slot and do not count towards the busiest day.
                if (!removed) {
                    ++inPanel[size_t(panel)];
                    ++shown;
                }
            }
            // The fullest panel over all days later sets how many slots every panel gets.
            m_mostInOnePanel = std::max(m_mostInOnePanel, *std::max_element(inPanel.begin(), inPanel.end()));
            // With a strict comparison the earliest of equally busy days is kept. With no kept
            // cards at all, busiestDay stays an invalid QDate.
            if (shown > m_busiestDayCards) {
                m_busiestDayCards = shown;
                m_busiestDay = m_schedule.date(day);
            }
        }
    }

    int mostInOnePanel() const { return m_mostInOnePanel; }
    QDate busiestDay() const { return m_busiestDay; }
    int busiestDayCards() const { return m_busiestDayCards; }

private:
    const GeneratorOptions &m_options;
    const DaySchedule &m_schedule;
    GeneratorRandom &m_random;
    const SampleTexts &m_texts;
    DateTexts m_dates;
    QuarterHours m_quarters;
    int m_mostInOnePanel = 0;
    QDate m_busiestDay;
    int m_busiestDayCards = 0;
};

// Existing panels are removed first. Panel n is named panelNames()[n - 1], which exists because
// checkOptions() limits panels to MaxPanels.
void writePanels(ProjectDatabase &db, const SampleTexts &texts, int panels, int slotsPerPanel)
{
    db.exec(QStringLiteral("DELETE FROM tblPanel"));
    for (int panel = 1; panel <= panels; ++panel)
        db.exec(QStringLiteral("INSERT INTO tblPanel (Panel, Display_name, Slots_Number) VALUES (?, ?, ?)"),
                {panel, texts.panelNames().at(panel - 1), slotsPerPanel});
}

void writeSettings(ProjectDatabase &db, int panelsNum)
{
    // The board selects by date; a project of this size is never shown whole.
    db.exec(QStringLiteral("UPDATE tblOrg SET Panels_Num = ?, Use_Date = 1, Organisation = ?"
                           " WHERE Org_Id = (SELECT min(Org_Id) FROM tblOrg)"),
            {panelsNum, QStringLiteral("Sample Trades Ltd")});
    static const struct {
        const char *cardName;
        const char *displayName;
    } aliases[] = {{"lblKiv3", "Customer"}, {"lblKiv4", "Job"}, {"lblKiv5", "Address"}, {"lblKiv6", "Telephone"}};
    for (const auto &alias : aliases)
        db.exec(QStringLiteral("UPDATE tblTCA SET Display_name = ?, Showme = 1 WHERE Kiv_Cardname = ?"),
                {QString::fromLatin1(alias.displayName), QString::fromLatin1(alias.cardName)});
}

// Zero cards is accepted. The checks run before the file is created, so refused options leave
// nothing on disk.
void checkOptions(const GeneratorOptions &options)
{
    if (options.cards < 0 || options.panels < 1 || options.panels > ProjectGenerator::MaxPanels || options.days < 1
        || !options.lastDay.isValid())
        throw KivError(ErrorNumber::ValueRejected,
                       QStringLiteral("A generated project needs 0 or more cards, 1 to %1 panels and 1 or more days.")
                           .arg(ProjectGenerator::MaxPanels));
}

}  // namespace

ProjectGenerator::ProjectGenerator(GeneratorOptions options) : m_options(std::move(options)) {}

// Returns the smallest of 20, 32 and 40 that holds the panels, and otherwise 50: 25 panels gives
// 32, and 45 gives 50.
int ProjectGenerator::panelsNumFor(int panels)
{
    for (int size : {20, 32, 40})
        if (panels <= size)
            return size;
    return 50;
}

GeneratedProject ProjectGenerator::generate(const QString &path) const
{
    checkOptions(m_options);
    // createProject runs before the try block, so a failure there does not reach the delete below.
    Schema::createProject(path, m_options.userId);
    try {
        GeneratorRandom random(m_options.seed);
        const SampleTexts texts(random);
        const DaySchedule schedule(m_options.cards, m_options.days, m_options.lastDay);
        CardWriter writer(m_options, schedule, random, texts);

        // A connection of its own on the new file, separate from any shared project connection.
        ProjectDatabase db(path);
        {
            BulkLoadMode bulkLoad(db);
            Transaction transaction(db);
            // Constructed inside the transaction, so the DROPs and later the rebuild are part of
            // the one commit.
            DeferredCardIndexes indexes(db);
            // The word index is left to be built in steps, as for a project
            // of an earlier version: its triggers would index each card here.
            FullTextIndex::dropObjects(db);
            // Nor is the making of a project its history.
            CardHistory::drop(db);
            {
                // The inner scope releases the prepared insert before the indexes, the word index
                // and the history are created.
                CardInserter inserter(db);
                writer.write(inserter);
            }
            indexes.rebuild();
            FullTextIndex::create(db);
            CardHistory::create(db);
            // The slot count is the fullest panel of any day, kept between MinSlots and
            // Limit::MaxSlots.
            const int slotsPerPanel = std::clamp(writer.mostInOnePanel(), MinSlots, Limit::MaxSlots);
            writePanels(db, texts, m_options.panels, slotsPerPanel);
            writeSettings(db, panelsNumFor(m_options.panels));
            // After the commit, leaving the scope closes the transaction without a rollback, then
            // restores the journal and sync modes and releases the connection.
            transaction.commit();

            GeneratedProject result;
            result.cards = m_options.cards;
            result.panels = m_options.panels;
            result.panelsNum = panelsNumFor(m_options.panels);
            result.slotsPerPanel = slotsPerPanel;
            result.firstDay = schedule.date(0);
            result.lastDay = m_options.lastDay;
            result.busiestDay = writer.busiestDay();
            result.busiestDayCards = writer.busiestDayCards();
            return result;
        }
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}
