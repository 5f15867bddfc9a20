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

void BoardDocument::setText(QString &member, const QString &text)
{
    // The text is kept as given (a Null stays Null); only a different text
    // changes what the board shows.
    const bool differs = text != member;
    member = text;
    if (differs)
        emit changed();
}

void BoardDocument::setPeriodView(const QString &periodView) { setText(m_periodView, periodView); }

void BoardDocument::setDateView(const QString &dateView) { setText(m_dateView, dateView); }

void BoardDocument::setFlipMode(bool on)
{
    if (on == m_flipMode)
        return;
    m_flipMode = on;
    emit changed();
}

void BoardDocument::setFlipField(const QString &field) { setText(m_flipField, field); }
