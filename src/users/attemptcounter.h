#pragma once

#include "common/notice.h"

// Counts wrong passwords: after Limit of them the user is turned away.
class AttemptCounter {
public:
    static constexpr int Limit = 3;

    // Counts one wrong password; the message that says how many are left.
    Notice fail();
    // Counts one wrong password: fail()'s message, followed by lockedOut()
    // once the attempts are used up.
    QList<Notice> failOrLockOut();
    bool exhausted() const { return m_failures >= Limit; }
    int failures() const { return m_failures; }

    // The message that follows the last allowed attempt.
    static Notice lockedOut();

private:
    int m_failures = 0;
};
