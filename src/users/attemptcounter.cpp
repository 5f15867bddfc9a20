/*
 * Turns wrong passwords into messages: fail() counts one and says how many are left, and
 * failOrLockOut() adds lockedOut() once the count reaches Limit. The count only grows.
 */
#include "users/attemptcounter.h"

#include <algorithm>

Notice AttemptCounter::fail()
{
    ++m_failures;
    // Once the attempts are used up a further one still reads "0", never a
    // negative number.
    const int remaining = std::max(0, Limit - m_failures);
    const QString tail = remaining == 1 ? QStringLiteral(" attempt remaining") : QStringLiteral("  attempts remaining");
    return {QStringLiteral("Invalid Password Supplied"),
            QStringLiteral("Sorry this password seems to be incorrect. You have ") + QString::number(remaining) + tail};
}

QList<Notice> AttemptCounter::failOrLockOut()
{
    QList<Notice> notices{fail()};
    // With Limit 3, the third failure reads "0" and is then followed by the lockout message.
    if (exhausted())
        notices << lockedOut();
    return notices;
}

Notice AttemptCounter::lockedOut()
{
    return {QStringLiteral("More than 3 attempts at Sign On"), QStringLiteral("Please contact your administrator")};
}
