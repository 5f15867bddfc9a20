/*
 * Remembers which messages were already shown, as string keys in sets. Layout keys are dropped
 * whenever showing names a different board or forgetLayout is called. Reminder keys and the Assist
 * Mode refusal are never cleared here.
 */
#include "board/boardmessages.h"

void BoardMessageMemory::showing(const QString &boardKey)
{
    if (boardKey == m_boardKey)
        return;
    m_boardKey = boardKey;
    m_layoutSaid.clear();
}

bool BoardMessageMemory::firstLayoutMessage(const QString &title, const QString &text)
{
    // The unit separator keeps title and text apart, so "ab"+"c" and "a"+"bc" make different keys.
    const QString key = title + QChar(0x1f) + text;
    if (m_layoutSaid.contains(key))
        return false;
    m_layoutSaid.insert(key);
    return true;
}

bool BoardMessageMemory::firstReminder(qint64 ref, const QDate &date, const QTime &time)
{
    const QString key = QString::number(ref) + QLatin1Char('|') + date.toString(Qt::ISODate) + QLatin1Char('|')
                        + time.toString(Qt::ISODate);
    if (m_reminded.contains(key))
        return false;
    m_reminded.insert(key);
    return true;
}

void BoardMessageMemory::forgetLayout()
{
    m_boardKey.clear();
    m_layoutSaid.clear();
}
