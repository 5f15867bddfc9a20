#pragma once

#include "store/appcontext.h"
#include "support/scripteddialogs.h"

#include <QTemporaryDir>

#include <memory>

// A fresh project file and settings file in a temporary folder, with an
// AppContext wired to scripted dialogs (its own, or the given ones, which
// must outlive it). The dialogs watch the project's connection: a message
// shown while it holds a write transaction fails the test.
class TestProject {
public:
    explicit TestProject(const QString &userId = QStringLiteral("tester"), ScriptedDialogs *dialogs = nullptr);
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
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<AppContext> m_context;
};

// The sign-on as the tests play it: the user "tester" signs on.
void testerSignsOn(AppContext &context);
