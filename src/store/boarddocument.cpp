#include "store/boarddocument.h"

BoardDocument::BoardDocument(QObject *parent) : QObject(parent), m_displayedDate(QDate::currentDate()) {}

void BoardDocument::setDisplayedDate(const QDate &date)
{
    if (date == m_displayedDate)
        return;
    m_displayedDate = date;
    emit displayedDateChanged(date);
    emit changed();
}

void BoardDocument::setPeriodView(const QString &periodView)
{
    // The text is kept as given (a Null stays Null); only a different text
    // changes what the board shows.
    const bool differs = periodView != m_periodView;
    m_periodView = periodView;
    if (differs)
        emit changed();
}

void BoardDocument::setDateView(const QString &dateView)
{
    // The text is kept as given (a Null stays Null); only a different text
    // changes what the board shows.
    const bool differs = dateView != m_dateView;
    m_dateView = dateView;
    if (differs)
        emit changed();
}

void BoardDocument::setFlipMode(bool on)
{
    if (on == m_flipMode)
        return;
    m_flipMode = on;
    emit changed();
}

void BoardDocument::setFlipField(const QString &field)
{
    // The text is kept as given (a Null stays Null); only a different text
    // changes what the board shows.
    const bool differs = field != m_flipField;
    m_flipField = field;
    if (differs)
        emit changed();
}
