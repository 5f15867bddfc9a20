#pragma once

#include <memory>

class RefreshPauses;

// One pause of the board's timed refresh. The refresh is off while any pause
// lives and comes back when the last one ends, so pauses nest: a dialog's
// pause keeps the refresh off even when the card editor opened over it ends
// its own. A pause ends when it is destroyed, moved over, or ended; a pause
// that outlives the board it was taken from ends without effect.
class RefreshPause {
public:
    RefreshPause() = default;  // no pause
    RefreshPause(RefreshPause &&other) noexcept;
    RefreshPause &operator=(RefreshPause &&other) noexcept;
    RefreshPause(const RefreshPause &) = delete;
    RefreshPause &operator=(const RefreshPause &) = delete;
    ~RefreshPause() { end(); }

    // Ends the pause now (once).
    void end();
    bool isActive() const { return bool(m_count); }

private:
    friend class RefreshPauses;
    struct Count;
    explicit RefreshPause(std::shared_ptr<Count> count) : m_count(std::move(count)) {}

    std::shared_ptr<Count> m_count;
};

// The pauses of one board's refresh: the count of live pauses, and the one
// pause kept until the user is back at the board (a menu opened, a toolbar
// button pressed, a command that leaves the refresh off: it comes back when
// the board's focus box takes the focus, a menu closes without a command, or
// a command ends by bringing it back).
class RefreshPauses {
public:
    // Told when a pause begins and when the refresh may run again.
    class Listener {
    public:
        virtual ~Listener() = default;
        // A pause began (the first or another one).
        virtual void refreshPaused() = 0;
        // No pause lives any more: the last one ended, or the user came back
        // to the board with none left.
        virtual void refreshResumable() = 0;
    };

    explicit RefreshPauses(Listener *listener = nullptr);
    ~RefreshPauses();
    RefreshPauses(const RefreshPauses &) = delete;
    RefreshPauses &operator=(const RefreshPauses &) = delete;

    [[nodiscard]] RefreshPause pause();
    // The refresh off until the user is back at the board.
    void pauseUntilBack();
    // The user is back at the board: the pause kept until then ends.
    void backAtBoard();

    bool isPaused() const;
    int count() const;
    bool keepsPauseUntilBack() const { return m_untilBack.isActive(); }

private:
    std::shared_ptr<RefreshPause::Count> m_count;
    RefreshPause m_untilBack;
};
