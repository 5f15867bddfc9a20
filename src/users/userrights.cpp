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

bool canChange(const ProgramState &state) { return state.userStrength != ReadOnly; }

bool isFullUser(const ProgramState &state) { return state.userStrength == Full; }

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
    }
    return {};
}

bool refuse(AppContext &context, Guarded action)
{
    if (canChange(context.state))
        return false;
    showNotice(context.dialogs, refusal(action));
    return true;
}

QString boardCaption(const QString &organisation, const ProgramState &state)
{
    return canChange(state) ? organisation : organisation + QStringLiteral(" - Read Only User");
}

QString rightsName(const ProgramState &state)
{
    return isFullUser(state) ? QStringLiteral("Full User") : QStringLiteral("Read Only");
}

}  // namespace UserRights
