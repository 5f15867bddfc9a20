#pragma once

#include "editor/carddraft.h"
#include "editor/replicaterules.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct AppContext;
class ProjectDatabase;

// What the Replicate dialog asks for when OK is pressed.
struct ReplicateRequest {
    ReplicateOption option = ReplicateOption::JustOne;
    QString countText = ReplicateRules::DefaultCount;  // txtOccs
    QDate from;                                         // DTPickerRep, the starting date
    bool warnConflicts = false;                         // chkRep
};

struct ReplicateOutcome {
    enum class Status {
        Done,     // every copy written; the count message was shown
        Stopped,  // a check or a question said no; copies agreed before a No are written
        Failed,   // an error was reported; nothing of the run was written
    };
    Status status = Status::Failed;
    QList<qint64> created;  // Kiv_Ref of each copy, in date order
    QList<QDate> dates;     // their dates
    QString message;        // the count message of a complete run
    std::optional<quint32> editorColour;  // the completed colour the editor turns to
    bool focusCount = false;              // the number was refused: back to txtOccs

    bool done() const { return status == Status::Done; }
};

// One press of the Replicate dialog's OK: the number, the posting-into-the-
// past rule and the large-number question first, then (on a time-banded
// board, when asked to warn) the booking questions for every date in turn,
// and only then the copies agreed to, all in one transaction. A No to a
// booking question keeps the copies before that date and stops there; an
// error writes nothing of the run and says so. No question is ever asked
// while the transaction is open. Messages and questions go through the
// dialogs; errors are reported under "Replicate KivCards".
class ReplicateRun {
public:
    // Called with true before the copies are written and false after.
    using Busy = std::function<void(bool)>;

    ReplicateRun(AppContext &context, const QDate &today, const QDate &boardDate);

    void setBusy(Busy busy) { m_busy = std::move(busy); }

    // card is the editor's card as it shows now, unsaved changes included.
    ReplicateOutcome run(const CardDraft &card, const ReplicateRequest &request);

    // A saved card as the editor would show it, untouched (for a run
    // without the editor); nothing when the card is not in the project.
    static std::optional<CardDraft> savedCard(ProjectDatabase &db, qint64 ref);

    static inline const QString Operation = QStringLiteral("Replicate KivCards");

private:
    ReplicateOutcome replicate(const CardDraft &card, const ReplicateRequest &request);
    // The dates up to the first one whose booking question is answered No.
    QList<QDate> agreedDates(const CardDraft &card, const QList<QDate> &dates);
    QList<qint64> write(const CardDraft &card, const QList<QDate> &dates);

    AppContext &m_context;
    QDate m_today;
    QDate m_boardDate;
    Busy m_busy;
};
