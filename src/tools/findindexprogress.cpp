/*
 * Shows the progress of a word-index build on a label laid over the given area. started keeps the
 * card count and turns on the busy pointer, advanced rewrites the text, and finished deletes the
 * label and drops the pointer. The destructor calls finished, so neither outlives this object.
 */
#include "tools/findindexprogress.h"

#include <QLabel>
#include <QLocale>
#include <QWidget>

FindIndexProgress::~FindIndexProgress() { finished(); }

QString FindIndexProgress::progressText(qint64 cardsDone, qint64 cards)
{
    const QLocale locale;
    return Label + QStringLiteral("\n") + locale.toString(cardsDone) + QStringLiteral(" of ") + locale.toString(cards);
}

void FindIndexProgress::started(qint64 cards)
{
    m_cards = cards;
    m_busy.emplace();
    show(progressText(0, cards));
}

void FindIndexProgress::advanced(qint64 cardsDone) { show(progressText(cardsDone, m_cards)); }

void FindIndexProgress::finished()
{
    if (m_label)
        delete m_label.data();
    m_busy.reset();
}

void FindIndexProgress::show(const QString &text)
{
    // With no area, whether none was given or it was destroyed (QPointer then reads null), nothing
    // is drawn, but the busy pointer still follows started and finished.
    if (!m_area)
        return;
    if (!m_label) {
        auto *label = new QLabel(m_area);
        label->setObjectName(QStringLiteral("lblFindIndex"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setAutoFillBackground(true);
        m_label = label;
    }
    m_label->setText(text);
    m_label->setGeometry(m_area->rect());
    m_label->show();
    m_label->raise();
    // Painted now: no event loop may run while the index is written.
    m_label->repaint();
}
