#pragma once

#include "tools/cardrange.h"

#include <functional>

class ProjectDatabase;

// Removing old cards for good: which cards, the count and question, the
// delete itself and the messages around it.
//
// The count, the question and the delete belong together: the delete runs in
// one transaction that removes the cards matching when it runs (another user
// may have added or changed cards since the count), and reports how many it
// removed. A card another user has open in the card editor is kept, so that
// their editing is not lost under them.
namespace CardDeletion {

inline const QString DialogTitle = QStringLiteral("Delete KivCards");
inline const QString DoneTitle = QStringLiteral("Remove Old KivCards");

struct Request {
    CardRange range;
    bool removedOnly = false;  // "Removed Only"; counts only with a selected range
};

// The condition (no WHERE) on tblKivCards of the cards to delete, leaving out
// the cards other users than userId have open.
BoundSql condition(ProjectDatabase &db, const Request &request, const QString &userId);

// The number of cards the delete would remove now.
int count(ProjectDatabase &db, const Request &request, const QString &userId);

struct Outcome {
    int deleted = 0;
    int keptOpen = 0;  // matching cards kept because another user has them open
};

// Deletes the matching cards in one transaction, in batches so that progress
// (0..100, against the expected count) can be shown between them. A failure
// leaves every card in place.
Outcome remove(ProjectDatabase &db, const Request &request, const QString &userId, int expected,
               const std::function<void(int percent)> &progress = {});

// The warning before the dialog, titled with the main window's caption.
Notice saveFirstWarning(const QString &projectPath, qint64 sizeBytes, const QString &mainCaption);
Notice nothingToDelete();
QString question(int count);
Notice done(const Outcome &outcome);
// The delete met another user's lock on the project; nothing was deleted.
Notice projectLocked();
// What error 424 in the command says.
Notice abandoned();

}  // namespace CardDeletion
