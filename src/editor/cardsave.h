#pragma once

#include "store/cardrecord.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

struct AppContext;
struct CardDraft;
struct ProjectSession;
class ProjectDatabase;

// Where the editor puts the focus after a save that stopped.
enum class EditorFocus { None, StartTime, ExitButton };

struct SaveOutcome {
    enum class Status {
        Saved,    // written; the editor closes
        Stopped,  // a check said no; the editor stays open with the user's entries
        Failed,   // an error was reported; nothing of the row was written
    };
    Status status = Status::Failed;
    qint64 ref = 0;               // the saved card's Kiv_Ref
    EditorFocus focus = EditorFocus::None;
    bool showEditorAgain = false;  // bring the editor back to the front
    bool reload = false;           // read the card again (another user changed it; the user chose theirs)

    bool saved() const { return status == Status::Saved; }
};

// What a save writes, as a rule of its own.
namespace CardWrite {

inline const QString NeverCaptured = QStringLiteral("Never captured");

// The panel a save files the card in: the number of txtOwning_Panel, or 1
// when that is below 1 or above panelsMax; nothing when the text is empty.
std::optional<int> savedPanel(const QString &owningPanelText, int panelsMax);

// The columns written for the draft (new row or existing row), in order;
// yCoord comes from SavedPosition::forSave. Stamps are written only on a
// change to true; empty fields are Null.
CardColumns columns(const CardDraft &draft, const ProjectSession &session, const QDate &today, const QVariant &yCoord);

// What a write did: the saved card's Kiv_Ref, or the login of another user
// who holds the card (then nothing was written).
struct Written {
    qint64 ref = 0;
    std::optional<QString> heldBy;
};

// Writes the columns in one transaction: a new row for a new card (returning
// its Kiv_Ref), or over the row of an existing card that no other user holds.
// The same transaction gives up userId's card lock, so the lock is kept
// whenever nothing is written. Fails with error 3021 when the existing row is
// gone, and with ErrorNumber::ChangedMeanwhile (nothing written) when the row's change
// marker is no longer the draft's rowVersion.
Written write(ProjectDatabase &db, const CardDraft &draft, const CardColumns &columns, const QString &userId,
              const QDate &today, const QString &kind);

// The card row's change marker now; nothing when the row is gone or the
// project has no marker.
std::optional<qint64> currentVersion(ProjectDatabase &db, qint64 ref);

}  // namespace CardWrite

// The save of the card editor (btnDone), every check in order: posting into
// the past, flip mode, the card lock, the two overbooking questions on a
// time-banded board, then the write. Messages go through the dialogs; errors
// are reported under "KivTop Done" (a lock held by another user as "Cant lock
// the record, wait a second then try again").
class CardSave {
public:
    using HideEditor = std::function<void()>;

    // kind: the card history's name for the save (a CardHistory::Kind).
    CardSave(AppContext &context, const QDate &today, const QString &kind = QStringLiteral("save"));

    // hideEditor hides the editor's two card windows before an overbooking
    // question is asked (their shadows stay).
    SaveOutcome save(CardDraft &draft, const HideEditor &hideEditor = {});

    static inline const QString Operation = QStringLiteral("KivTop Done");
    static inline const QString RetroTitle = QStringLiteral("OOOOOpppps");
    static inline const QString FlipTitle = QStringLiteral("Sorry No Update during Flip mode");
    static inline const QString FlipText = QStringLiteral("It is inadvisable to Create or Edit KivCards in Re Analyse mode");
    static inline const QString LockedText = QStringLiteral("Cant lock the record, wait a second then try again");
    // The server connection went before the save was committed.
    static inline const QString NotSavedLostText = QStringLiteral(
        "The card was not saved: the connection to the KivCards server was lost. What you typed is still in the"
        " card; save it again once KivCards has reconnected.");

    static QString retroText(const QDate &start, const QDate &today);

    // Asked when another user changed the card since it was opened: Yes
    // reloads it, No saves over it, Cancel goes back to the card.
    static inline const QString ChangedTitle = QStringLiteral("KivCard Changed");
    static QString changedText();

    // Asked when the card is no longer in the project: Yes saves the
    // editor's card as a new one.
    static QString saveAsNewText();

private:
    SaveOutcome run(CardDraft &draft, const HideEditor &hideEditor);
    // The change check before the write: nothing when the save goes on
    // (the draft then carries the version it may overwrite), else how it
    // ends. No transaction is open while the question is asked.
    std::optional<SaveOutcome> resolveChange(CardDraft &draft);
    bool confirmBookings(const CardDraft &draft, const HideEditor &hideEditor);
    // The card was deleted meanwhile: true when the user saves it as a new
    // card (the draft is then new).
    bool offerNewCard(CardDraft &draft);

    AppContext &m_context;
    QDate m_today;
    QString m_kind;
};
