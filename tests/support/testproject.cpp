/*
 * Builds a throwaway project for tests: a file in a temporary folder or a fresh server database,
 * then a settings store, an AppContext opened on the project and the dialogs watching its
 * connection. Free helpers add the backend column and rows of data-driven tests, insert cards,
 * seed start-up settings, copy a project into a server database and commit a card on a given
 * connection.
 */
#include "support/testproject.h"

#include "store/projectcopy.h"
#include "store/schema.h"

#include <QStringList>

// m_ownDialogs is declared before dialogs, so it is already constructed when dialogs binds to it.
TestProject::TestProject(const QString &userId, ScriptedDialogs *otherDialogs, Backend backend)
    : dialogs(otherDialogs ? *otherDialogs : m_ownDialogs)
{
    if (backend == Backend::Server) {
        m_database = std::make_unique<TestServer::FreshDatabase>();
        // qFatal ends the whole test process, not just the running test function.
        if (!m_database->isValid())
            qFatal("No test server database: %s", qPrintable(TestServer::lastError()));
        m_path = m_database->uri();
    } else {
        m_path = m_dir.filePath(QStringLiteral("Works.mdb"));
    }
    open(userId);
}

// The schema is made at the caller's location; settings still go to this object's temporary
// folder.
TestProject::TestProject(const At &where) : dialogs(m_ownDialogs), m_path(where.location)
{
    open(QStringLiteral("tester"));
}

// Settings come before the context, which holds them by reference, and watching comes after
// useProject has opened db.
void TestProject::open(const QString &userId)
{
    Schema::createProject(m_path, userId);
    m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
    m_context = std::make_unique<AppContext>(*m_settings, dialogs);
    m_context->session.userId = userId;
    m_context->session.userStrength = QStringLiteral("3");
    m_context->useProject(m_path);
    dialogs.watch(m_context->db);
}

TestProject::~TestProject()
{
    // Unwatching happens while the connection still exists; resetting the context then closes it
    // before m_database is destroyed and drops the database.
    dialogs.unwatch(m_context->db);
    // The server's database can only go once no connection holds it.
    m_context.reset();
}

void addBackendColumn() { QTest::addColumn<TestProject::Backend>("backend"); }

void addBothBackendRows()
{
    addBackendColumn();
    QTest::newRow("file") << TestProject::Backend::File;
    QTest::newRow("server") << TestProject::Backend::Server;
}

const QList<BackendRow> &backendRows()
{
    static const QList<BackendRow> rows{{TestProject::Backend::File, ""}, {TestProject::Backend::Server, ", server"}};
    return rows;
}

qint64 TestProject::addCard(const QVariantMap &columns)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    // QVariantMap walks its keys in sorted order, so names, marks and values stay aligned: {Kiv3:
    // "a", Owning_Panel: 1} gives "(Kiv3,Owning_Panel) VALUES (?,?)".
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    // The dialect's clause returning Kiv_Ref is appended so insertedKey can read the new key from
    // this query.
    QSqlQuery query = db().exec(QStringLiteral("INSERT INTO tblKivCards (%1) VALUES (%2)%3")
                                    .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')),
                                         db().dialect().returningKey(QStringLiteral("Kiv_Ref"))),
                                values);
    return db().insertedKey(query);
}

void TestProject::makeMostRecentForTester()
{
    settings().setProgram(QStringLiteral("MaxMRU"), QStringLiteral("4"));
    settings().setProgram(QStringLiteral("MRUList"), QStringLiteral("ABCD"));
    settings().setProgram(QStringLiteral("A"), path());
    settings().setUser(QStringLiteral("tester"), QStringLiteral("Strength"), QStringLiteral("3"));
}

// m_database is declared before m_uri, so the database exists before its URI is read here.
ServerCopy::ServerCopy(const QString &source) : m_uri(m_database.uri())
{
    if (!m_database.isValid())
        qFatal("No test server database: %s", qPrintable(TestServer::lastError()));
    ProjectCopy(source, m_uri, false).run();
}

void testerSignsOn(AppContext &context) { context.session.userId = QStringLiteral("tester"); }

// Start and end are both today's ISO date, so the card lands on today's board.
qint64 commitTodayCard(ProjectDatabase &db, int panel, const QString &caption)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    Transaction transaction(db);
    QSqlQuery insert = db.exec(
        QStringLiteral("INSERT INTO tblKivCards (Kiv_Start, Kiv_End, Owning_Panel, Kiv3, Colour) VALUES (?, ?, ?, ?, ?)")
            + db.dialect().returningKey(QStringLiteral("Kiv_Ref")),
        {today, today, panel, caption, 0xFFFF});
    const qint64 ref = db.insertedKey(insert);
    // Committing here makes the card visible to other connections before the function returns.
    transaction.commit();
    return ref;
}
