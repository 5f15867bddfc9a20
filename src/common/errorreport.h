#pragma once

#include "common/errornumbers.h"
#include "common/kiverror.h"

#include <QString>

#include <exception>
#include <functional>

class Dialogs;

// The one error report every handler hands its unexpected errors to.
// Error 3051 (a write to a read-only project): a warning saying so; nothing else.
// Error 3043 (another file renamed over the project): a warning saying so.
// Error 70: a warning, then the open-project hook; the connection is kept.
// A lost server connection: one warning saying so; the connection is replaced.
// 0x80004005: "Broken Connection" first; then, as for every other error, the
// unexpected-error box titled by the error's source; the shared connection is
// then replaced with a fresh unopened one.
class ErrorReport {
public:
    using OpenProjectHook = std::function<void()>;

    // What the report works with: the dialogs it shows its boxes in, the
    // open project's path (named in the messages) and the shared connection,
    // which it throws away.
    struct Target {
        Dialogs &dialogs;
        const QString &projectPath;
        std::function<void()> replaceConnection;
    };

    explicit ErrorReport(Target target, OpenProjectHook openProject = {})
        : m_target(std::move(target)), m_openProject(std::move(openProject))
    {
    }

    // The report for a program context (AppContext: its dialogs, the
    // session's project path and the shared connection).
    template <typename Context>
        requires requires(Context &context) {
            context.dialogs;
            context.session.projectPath;
            context.db.replace();
        }
    explicit ErrorReport(Context &context, OpenProjectHook openProject = {})
        : ErrorReport(Target{context.dialogs, context.session.projectPath, [&context] { context.db.replace(); }},
                      std::move(openProject))
    {
    }

    void setOpenProjectHook(OpenProjectHook hook) { m_openProject = std::move(hook); }

    void report(const KivError &error, const QString &operation);

    // A server connection lost: one warning, then the connection is replaced.
    static inline const QString ConnectionLostTitle = QStringLiteral("KivCards Server");

    // Error 3051, a change to a project opened read-only: a warning of its own.
    static inline const QString ReadOnlyTitle = QStringLiteral("Read Only Project");

    // The text of the unexpected-error box.
    static QString unexpectedErrorText(const KivError &error, const QString &operation);

    // Runs body; any error it throws goes to the report under operation (an
    // exception that is not a KivError as error 51). Returns false when an
    // error was reported.
    template <typename Body>
    bool guard(const QString &operation, Body &&body);

private:
    Target m_target;
    OpenProjectHook m_openProject;
};

template <typename Body>
bool ErrorReport::guard(const QString &operation, Body &&body)
{
    try {
        body();
        return true;
    } catch (const KivError &error) {
        report(error, operation);
        return false;
    } catch (const std::exception &error) {
        // A fault inside the program: reported like any error, never thrown
        // out of the event loop.
        report(KivError(ErrorNumber::InternalError, QString::fromLocal8Bit(error.what()), QStringLiteral("KivCards")),
               operation);
        return false;
    } catch (...) {
        report(KivError(ErrorNumber::InternalError, QStringLiteral("Internal error"), QStringLiteral("KivCards")),
               operation);
        return false;
    }
}
