#pragma once

#include "tools/replacerules.h"

#include <QString>

struct AppContext;

// How one press of OK in Find and Replace ended.
struct ReplaceOutcome {
    enum class Status {
        Refused,       // flip mode or a read-only user
        Stopped,       // a check or a question said no before the cards were read
        NothingFound,  // no card matched, or none would change
        Mismatch,      // a new value did not suit the field or its length; nothing written
        Declined,      // the user answered No to saving; nothing written
        Conflict,      // another user holds or changed one of the cards; nothing written
        Replaced,      // every card was changed
    };
    Status status = Status::Stopped;
    ReplaceFocus focus = ReplaceFocus::None;
    qsizetype count = 0;  // the cards the replace changes (N)

    // The board is redrawn after the cards were counted, whatever the answer.
    bool refreshBoard() const
    {
        return status == Status::Declined || status == Status::Conflict || status == Status::Replaced;
    }
};

// OK of Find and Replace, from the checks to the final message: ask first,
// then write every card in one transaction (or none), then say so. Each card
// is written only if it still holds what was read, and not while another user
// has it open in the editor, so no one's work is silently undone. Errors
// other than a value that does not suit the field are thrown as KivError for
// the caller's error report.
class ReplaceCommand {
public:
    explicit ReplaceCommand(AppContext &context) : m_context(context) {}

    ReplaceOutcome run(const ReplaceRequest &request);

    static inline const QString Operation = QStringLiteral("Find and Replace Click");
    static inline const QString ConflictText = QStringLiteral(
        "Another user has changed or opened some of these KivCards since they were found,"
        " nothing has been replaced. Try again");

private:
    // The write, all or nothing; false when another user holds or changed a card.
    bool write(const ReplacePlan &plan);

    AppContext &m_context;
};
