#include "board/refreshpause.h"

#include <utility>

struct RefreshPause::Count {
    int live = 0;
    RefreshPauses::Listener *listener = nullptr;
};

RefreshPause::RefreshPause(RefreshPause &&other) noexcept : m_count(std::exchange(other.m_count, {})) {}

RefreshPause &RefreshPause::operator=(RefreshPause &&other) noexcept
{
    if (this != &other) {
        // The new pause is held before the old one ends, so moving one pause
        // over another never lets the refresh run in between.
        std::shared_ptr<Count> old = std::exchange(m_count, std::exchange(other.m_count, {}));
        RefreshPause(std::move(old)).end();
    }
    return *this;
}

void RefreshPause::end()
{
    const std::shared_ptr<Count> count = std::exchange(m_count, {});
    if (!count)
        return;
    if (--count->live == 0 && count->listener)
        count->listener->refreshResumable();
}

RefreshPauses::RefreshPauses(Listener *listener) : m_count(std::make_shared<RefreshPause::Count>())
{
    m_count->listener = listener;
}

RefreshPauses::~RefreshPauses()
{
    // Pauses still held elsewhere end quietly.
    m_count->listener = nullptr;
    m_untilBack.end();
}

RefreshPause RefreshPauses::pause()
{
    ++m_count->live;
    if (m_count->listener)
        m_count->listener->refreshPaused();
    return RefreshPause(m_count);
}

void RefreshPauses::pauseUntilBack() { m_untilBack = pause(); }

void RefreshPauses::backAtBoard()
{
    if (m_untilBack.isActive()) {
        m_untilBack.end();
        return;
    }
    // Nothing was kept: the refresh is told again that it may run (it starts
    // the timer when no other pause lives).
    if (m_count->live == 0 && m_count->listener)
        m_count->listener->refreshResumable();
}

bool RefreshPauses::isPaused() const { return m_count->live > 0; }

int RefreshPauses::count() const { return m_count->live; }
