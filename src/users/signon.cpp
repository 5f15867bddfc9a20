/*
 * Chooses the start-up dialog from the session's iconPath: the first-time set-up when it is empty,
 * the sign-on otherwise. Any result other than Accepted aborts the start-up.
 */
#include "users/signon.h"

#include "store/appcontext.h"
#include "users/firsttimerdialog.h"
#include "users/signondialog.h"

bool runSignOn(AppContext &context, QWidget *parent) { return runSignOn(context, parent, InstallFolders::current()); }

bool runSignOn(AppContext &context, QWidget *parent, const InstallFolders &folders)
{
    ProjectSession &session = context.session;
    // The settings value is read only when the session has no iconPath yet; an empty value after
    // this means the workstation was never set up.
    if (session.iconPath.isEmpty())
        session.iconPath = context.settings.program(QStringLiteral("iconpath"));

    int result = QDialog::Rejected;
    if (session.iconPath.isEmpty()) {
        FirstTimerDialog dialog(context, folders, parent);
        result = dialog.exec();
    } else {
        SignOnDialog dialog(context, parent);
        result = dialog.exec();
    }
    // Escape, Cancel and lock-out all reach here as non-Accepted results.
    if (result != QDialog::Accepted) {
        session.abortStartup = true;
        return false;
    }
    return true;
}
