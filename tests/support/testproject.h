#pragma once

#include "store/appcontext.h"
#include "support/scripteddialogs.h"
#include "support/testserver.h"

#include <QTemporaryDir>

#include <memory>

// A fresh project file and settings file in a temporary folder, with an
// AppContext wired to scripted dialogs (its own, or the given ones, which
// must outlive it). The dialogs watch the project's connection: a message
// shown while it holds a write transaction fails the test.
//
// With Backend::Server the project is made in a fresh database of the test
// run's PostgreSQL server (TestServer), dropped again at the end; path() is
// then its URI. Tests that run the same rows on both backends take the
// backend from a data column (addBackendColumn/backendOf).
class TestProject {
public:
    enum class Backend { File, Server };

    explicit TestProject(const QString &userId = QStringLiteral("tester"), ScriptedDialogs *dialogs = nullptr,
                         Backend backend = Backend::File);
    explicit TestProject(Backend backend) : TestProject(QStringLiteral("tester"), nullptr, backend) {}
    // A project made at a location of the test's own: a server URI whose
    // database exists and is empty, or a file path.
    struct At {
        QString location;
    };
    explicit TestProject(const At &where);
    ~TestProject();
    TestProject(const TestProject &) = delete;
    TestProject &operator=(const TestProject &) = delete;

    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    AppContext &context() { return *m_context; }
    ProjectSession &session() { return m_context->session; }
    BoardDocument &document() { return m_context->document; }
    ProjectDatabase &db() { return m_context->db; }
    SettingsStore &settings() { return *m_settings; }

private:
    ScriptedDialogs m_ownDialogs;

public:
    ScriptedDialogs &dialogs;

    // Adds a card with the given columns (name -> value); returns its Kiv_Ref.
    qint64 addCard(const QVariantMap &columns);

    // The settings a start-up reads: this project is the most recently used
    // one ("A" of four) and "tester" has full rights.
    void makeMostRecentForTester();

private:
    void open(const QString &userId);

    QTemporaryDir m_dir;
    std::unique_ptr<TestServer::FreshDatabase> m_database;
    QString m_path;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<AppContext> m_context;
};

Q_DECLARE_METATYPE(TestProject::Backend)

// Data-driven tests over both backends: a "backend" column (read with
// KIVCARDS_FETCH_BACKEND below) and one row for each, named "file" and
// "server".
void addBackendColumn();
void addBothBackendRows();

// For tables with columns of their own that repeat rows on both backends:
//     for (const auto &[backend, suffix] : backendRows())
//         QTest::addRow("a case%s", suffix) << ... << backend;
// The file's rows keep their names; the server's end in ", server".
struct BackendRow {
    TestProject::Backend backend;
    const char *suffix;
};
const QList<BackendRow> &backendRows();

// Fetches the row's backend; a server row fails when the run has no server.
#define KIVCARDS_FETCH_BACKEND(name)                                                                     \
    QFETCH(TestProject::Backend, name);                                                                  \
    if (name == TestProject::Backend::Server)                                                            \
        KIVCARDS_REQUIRE_TEST_SERVER()

// Another user's card on today's board: inserted on db in a write
// transaction of its own and committed; returns its Kiv_Ref.
qint64 commitTodayCard(ProjectDatabase &db, int panel, const QString &caption);

// A copy of a project (a file, say) in a fresh database of the test server,
// made as kivcards-cli copy makes it (ProjectCopy) and dropped at the end:
// the same project on the other backend, for tests that compare what a
// command gives from each.
class ServerCopy {
public:
    explicit ServerCopy(const QString &source);
    const QString &uri() const { return m_uri; }

private:
    TestServer::FreshDatabase m_database;
    QString m_uri;
};

// The sign-on as the tests play it: the user "tester" signs on.
void testerSignsOn(AppContext &context);
