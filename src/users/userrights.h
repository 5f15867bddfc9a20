#pragma once

#include "store/projectsession.h"
#include "common/notice.h"

struct AppContext;

// What a signed-on user may do. A strength of "1" is read-only; every other
// strength has full rights. Only the card editor's move to Done after the
// memo box and the change-password dialog's display look for "3" itself.
namespace UserRights {

// The things a read-only user is turned away from, each with its message.
enum class Guarded {
    EditMenu,      // a warning when the Edit menu opens; the menu still opens
    Replace,       // Find and Replace
    PanelRename,   // clicking a panel heading
    MoveCards,     // dropping a dragged card
    SaveSettings,  // saving the project settings
    Transfer,      // Transfer KivCards
    Delete,        // Remove Old KivCards (the Edit menu's Delete, toolbar button 8)
    BringBack,     // Deleted KivCards: bringing a deleted card back
    Import,        // Import KivCards
};

// Whether the user may change the project: save, replicate or move cards,
// rename panels, replace, save the settings, lock the open card in tblUsers.
bool canChange(const ProjectSession &session);

// Whether the user is exactly a full user ("3").
bool isFullUser(const ProjectSession &session);

// The message a read-only user gets for action.
Notice refusal(Guarded action);

// Shows the refusal when the signed-on user is read-only; true when it did,
// that is when the caller must not go on (the Edit menu opens anyway).
bool refuse(AppContext &context, Guarded action);

// The board window's caption: the organisation, marked for a read-only user.
QString boardCaption(const QString &organisation, const ProjectSession &session);

// The rights choice shown by the change-password dialog.
QString rightsName(const ProjectSession &session);

}  // namespace UserRights
