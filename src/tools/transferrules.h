#pragma once

#include "tools/cardrange.h"

#include <functional>
#include <optional>

class ProjectDatabase;

// Copying cards from the open project into another project: a project file
// or a project on a server (a postgresql:// address), whichever the open one
// is. The source is only read. The destination is checked to be a project
// with a tblKivCards holding the columns the copy writes before anything is
// written to it, and the copy is one transaction on the destination: a
// failure part way leaves it as it was, so a retry cannot duplicate cards.
// Messages name a server destination without any password.
namespace CardTransfer {

inline const QString Title = QStringLiteral("Transfer KivCards");
inline const QString TransferredReason = QStringLiteral("Not Removed but Transferred");

struct Request {
    CardRange range;
    bool includeRemoved = false;  // asked for "All KivCards"; a selected range never takes removed cards
};

// The condition (no WHERE) on tblKivCards of the cards to copy.
BoundSql condition(const Request &request);

// The destination the user picked, a file or a server address (empty when
// none): a refusal, or nothing when it may be kept. Only the name is looked
// at here; the open project itself, under any spelling, is refused.
std::optional<Notice> destinationChoiceProblem(const QString &chosen, const QString &projectPath);

// Opens the destination and checks that it is a project whose tblKivCards
// has the columns the copy writes: a refusal, or nothing. Reads only. A
// destination another user holds locked is checked at the copy.
std::optional<Notice> destinationProblem(const QString &destinationPath);

// The columns written into each destination row: the source's panel, place,
// flags, colour, dates, times and texts, and the transfer's stamp (creation
// date, X_Coord, user, reason). The destination must have them; its other
// columns keep their defaults, and it numbers Kiv_Ref itself.
const QStringList &copiedColumns();

int count(ProjectDatabase &source, const Request &request);

// How the cards to copy sit in the destination: panels it does not have
// (the cards there could never be seen) and cards it holds already (the
// same dates, times, panel and texts: an earlier transfer of the same range).
struct DestinationFit {
    QList<int> missingPanels;
    int cardsInMissingPanels = 0;
    int alreadyThere = 0;
    bool fits() const { return missingPanels.isEmpty() && alreadyThere == 0; }
};
// Reads both projects only.
DestinationFit destinationFit(ProjectDatabase &source, const QString &destinationPath, const Request &request);
// The warning for a destination that does not fit, asked before the copy.
QString fitWarning(const DestinationFit &fit);
QString question(int count, const QString &destinationPath);
Notice nothingToTransfer();
Notice noDestination();
QString doneText(int copied);
// The copy met another user's lock on the destination; nothing was copied.
Notice destinationLocked(const QString &destinationPath);

struct CopyStamp {
    QString userId;  // the transferring user
    QDate today;     // the new rows' creation date
};

// Copies the matching cards of source into the destination in one
// transaction. Progress (0..100) is reported against the expected count.
// Returns the number of cards copied. Throws KivError (541 when another user
// holds the destination) with the destination unchanged.
int copy(ProjectDatabase &source, const QString &destinationPath, const Request &request, const CopyStamp &stamp,
         int expected, const std::function<void(int percent)> &progress = {});

}  // namespace CardTransfer
