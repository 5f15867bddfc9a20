#pragma once

#include "common/collectingdialogs.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// How one operation of a simulated planner ended, read from what the program
// said while it ran.
struct SoakVerdict {
    QString result;   // a SoakJournal result: done, refused, error or lost
    QString message;  // what the program said (refused, error, lost), on one line
};

// The message boxes of a soak worker: nobody looks at them, so every box of
// the running operation is kept for the journal, and each question is
// answered by the operation's own answerer (a planner's choice), or else by
// the box's default button (Ok, Yes; Cancel where the choice is Retry).
class SoakDialogs : public CollectingDialogs {
public:
    struct Shown {
        QString title;
        QString text;
        MessageButtons buttons = MessageButtons::Ok;
    };
    // Nothing: the box's default.
    using Answerer = std::function<std::optional<DialogAnswer>(const Shown &)>;

    // A new operation: forgets the boxes of the last one.
    void begin(Answerer answerer = {});
    const QList<Shown> &shown() const { return m_shown; }

    DialogAnswer message(const QString &title, const QString &text, MessageIcon icon, MessageButtons buttons) override;

    // The operation's verdict: an error the error report showed (lost when
    // it says the server connection went or cannot be made; refused when it is another user's
    // lock, error 541), else done when the operation says so, else refused
    // with the last box shown (or why, when none was).
    SoakVerdict verdict(bool done, const QString &whyNotDone = {}) const;

    // A text on one line, with the planners' logins put as <planner> so that
    // one refusal reads the same whoever met it.
    static QString oneLine(const QString &text);

private:
    QList<Shown> m_shown;
    Answerer m_answerer;
};
