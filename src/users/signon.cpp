#include "users/signon.h"

#include "store/appcontext.h"
#include "users/firsttimerdialog.h"
#include "users/signondialog.h"

bool runSignOn(AppContext &context, QWidget *parent) { return runSignOn(context, parent, InstallFolders::current()); }

bool runSignOn(AppContext &context, QWidget *parent, const InstallFolders &folders)
{
    ProgramState &state = context.state;
    if (state.iconPath.isEmpty())
        state.iconPath = context.settings.program(QStringLiteral("iconpath"));

    int result = QDialog::Rejected;
    if (state.iconPath.isEmpty()) {
        FirstTimerDialog dialog(context, folders, parent);
        result = dialog.exec();
    } else {
        SignOnDialog dialog(context, parent);
        result = dialog.exec();
    }
    if (result != QDialog::Accepted) {
        state.abortStartup = true;
        return false;
    }
    return true;
}
