/*
 * Derives a user's rights from session.userStrength and supplies the read-only refusal messages.
 * canChange compares against ReadOnly and isFullUser against Full. A strength equal to neither may
 * therefore change things but is still named Read Only. refuse is the guard placed before a
 * change: it shows the action's refusal and reports whether to stop.
 */
#include "users/userrights.h"

#include "store/appcontext.h"

namespace UserRights {

namespace {

QString adminLines(const QString &what)
{
    return joinLines({QStringLiteral("Your permissions are for Read Only"), what,
                      QStringLiteral("If this is incorrect please contact your administrator.")});
}

}  // namespace

// Any value unequal to ReadOnly allows changes.
bool canChange(const ProjectSession &session) { return session.userStrength != ReadOnly; }

// Only an exact match with Full counts as a full user.
bool isFullUser(const ProjectSession &session) { return session.userStrength == Full; }

Notice refusal(Guarded action)
{
    switch (action) {
    case Guarded::EditMenu:
        return {QStringLiteral("Edit Menu Options Rejection"),
                QStringLiteral("Sorry your administrator has decided you are Read Only")};
    case Guarded::Replace:
        return {QStringLiteral("Sorry No Replace in Read Only Mode"),
                QStringLiteral("Sorry you are designated as Read Only you can not Replace")};
    case Guarded::PanelRename:
        return {QStringLiteral("Change Panel Label Denied"),
                QStringLiteral("You are a Read Only user so you can't change the label")};
    case Guarded::MoveCards:
        // Move and SaveSettings use the three-line administrator text with a warning icon; the
        // other actions use a single line.
        return {QStringLiteral("Move KivCards Denied"), adminLines(QStringLiteral("You can not move KivCards around")),
                MessageIcon::Warning};
    case Guarded::SaveSettings:
        return {QStringLiteral("Save Settings Denied"), adminLines(QStringLiteral("You can not amend these Settings")),
                MessageIcon::Warning};
    case Guarded::Transfer:
        return {QStringLiteral("Sorry No Transfer in Read Only Mode"),
                QStringLiteral("Sorry you are designated as Read Only you can not Transfer")};
    case Guarded::Delete:
        return {QStringLiteral("Sorry No Delete in Read Only Mode"),
                QStringLiteral("Sorry you are designated as Read Only you can not Delete")};
    case Guarded::BringBack:
        return {QStringLiteral("Sorry No Restore in Read Only Mode"),
                QStringLiteral("Sorry you are designated as Read Only you can not bring back deleted KivCards")};
    case Guarded::Import:
        return {QStringLiteral("Sorry No Import in Read Only Mode"),
                QStringLiteral("Sorry you are designated as Read Only you can not Import")};
    }
    // A value outside the listed cases gives a default Notice.
    return {};
}

bool refuse(AppContext &context, Guarded action)
{
    // Returns false when the user may change, so callers can write "if (refuse(...)) return;".
    if (canChange(context.session))
        return false;
    showNotice(context.dialogs, refusal(action));
    return true;
}

QString boardCaption(const QString &organisation, const ProjectSession &session)
{
    // A read-only user sees, for example, "Acme - Read Only User" instead of "Acme".
    return canChange(session) ? organisation : organisation + QStringLiteral(" - Read Only User");
}

QString rightsName(const ProjectSession &session)
{
    // This is decided by isFullUser, not canChange, so any strength other than Full reads "Read
    // Only".
    return isFullUser(session) ? QStringLiteral("Full User") : QStringLiteral("Read Only");
}

}  // namespace UserRights
