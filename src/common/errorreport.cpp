/*
 * Turns a thrown KivError into message boxes and recovery. report branches on the error number.
 * The read-only, replaced-project, lost-server and error-70 branches each show one warning and
 * return. Every other number falls through to the unexpected-error box built by
 * unexpectedErrorText, and 0x80004005 gets an extra Broken Connection warning first. The Target's
 * replaceConnection and the open-project hook are each called only when set.
 */
#include "common/errorreport.h"

#include "common/dialogs.h"

// Lines are two fixed sentences, a blank, then the description and number (a description D with
// error 13 reads "D, 13"), an optional Detail line, a blank and the operation, joined with CR LF.
QString ErrorReport::unexpectedErrorText(const KivError &error, const QString &operation)
{
    QStringList lines{QStringLiteral("An unexpected error has occurred."),
                      QStringLiteral("If the problem persists contact the On Site Administrator."), QString(),
                      error.description() + QStringLiteral(", ") + QString::number(error.number())};
    if (!error.detail().isEmpty())
        lines << QStringLiteral("Detail: ") + error.detail();
    lines << QString() << QStringLiteral("Error found during module ") + operation;
    return joinLines(lines);
}

void ErrorReport::report(const KivError &error, const QString &operation)
{
    Dialogs &dialogs = m_target.dialogs;
    if (error.number() == ErrorNumber::ProjectReadOnly) {
        // Not a fault of the connection: the change is refused, the project
        // stays open for looking.
        dialogs.message(ReadOnlyTitle, error.description(), MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    if (error.number() == ErrorNumber::ProjectReplaced) {
        // The connection has already let go of the old file; the next
        // statement opens the file now at the path.
        dialogs.message(QStringLiteral("KivCards"), error.description(), MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    if (error.number() == ErrorNumber::ConnectionLost) {
        // One message: what happened and that nothing is lost. The
        // connection goes; the next statement opens a new one.
        QString text = ConnectionLostText;
        // The error's description is added after a blank line only when it differs from the
        // standard text, so the same wording never appears twice.
        if (error.description() != ConnectionLostText)
            text += QStringLiteral("\n\n") + error.description();
        dialogs.message(ConnectionLostTitle, text, MessageIcon::Warning, MessageButtons::Ok);
        if (m_target.replaceConnection)
            m_target.replaceConnection();
        return;
    }
    if (error.number() == ErrorNumber::PermissionDenied) {
        dialogs.message(QStringLiteral("First time start up error"),
                        joinLines({QStringLiteral("You are trying to start with a project called "),
                                   m_target.projectPath,
                                   QStringLiteral("which is either missing, or unavailable to you."),
                                   QStringLiteral("You may need to ask a colleague where the project is located."),
                                   QStringLiteral("If you cant find your file contact your On Site Administrator.")}),
                        MessageIcon::Warning, MessageButtons::Ok);
        // Unlike the fall-through case, the connection is not replaced here.
        if (m_openProject)
            m_openProject();
        return;
    }
    // No return here: the unexpected-error box below follows this warning.
    if (error.number() == ErrorNumber::Unspecified) {
        dialogs.message(QStringLiteral("Broken Connection"),
                        joinLines({QStringLiteral("It appears that the connection to the database has disconnected "),
                                   m_target.projectPath,
                                   QStringLiteral("Ensure you have a connection. Then try again. "),
                                   QStringLiteral("Another message will appear after this one")}),
                        MessageIcon::Warning, MessageButtons::Ok);
    }
    // Titled by the error's source; afterwards the connection is replaced, as in the lost-server
    // branch.
    dialogs.message(error.source(), unexpectedErrorText(error, operation), MessageIcon::None, MessageButtons::Ok);
    if (m_target.replaceConnection)
        m_target.replaceConnection();
}
