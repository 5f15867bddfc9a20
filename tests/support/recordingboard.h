#pragma once

#include "board/boardcommands.h"
#include "editor/cardeditor.h"

#include <QMap>
#include <QStringList>
#include <functional>

// BoardCommands for tests of commands and dialogs without a main window:
// records each call ("suspend" for a pause, "resume" for backAtBoard(), "refresh", "reload", "open project", "focus
// board", "hide 0" ...) and hands refresh and reload on to what a test plugs
// in. The pauses are counted by the board's own RefreshPauses, or by those of
// a real RefreshControl a test points it at (usePauses).
class RecordingBoard : public BoardCommands {
public:
    QStringList calls;
    std::function<bool()> onRefresh;  // RefreshBoard's work; without it the refresh succeeds
    std::function<void()> onReload;
    QDate date = QDate::currentDate();
    int panels = 8;
    QString folder;
    QWidget *parent = nullptr;
    QMap<int, QString> headings;  // set by setPanelHeading
    QString openedAt;  // where the last openProjectAt() started

    bool refreshBoard() override
    {
        calls << QStringLiteral("refresh");
        return onRefresh ? onRefresh() : true;
    }
    // As the main window's: the loaded board is where the user is back.
    void reloadBoard() override
    {
        calls << QStringLiteral("reload");
        if (onReload)
            onReload();
        pauses().backAtBoard();
    }
    QDate displayedDate() const override { return date; }
    RefreshPause pauseRefresh() override
    {
        calls << QStringLiteral("suspend");
        return pauses().pause();
    }
    // Recorded when it finds the refresh running.
    void pauseUntilBack() override
    {
        if (!pauses().isPaused())
            calls << QStringLiteral("suspend");
        pauses().pauseUntilBack();
    }
    void backAtBoard() override
    {
        calls << QStringLiteral("resume");
        pauses().backAtBoard();
    }
    void openProject() override { calls << QStringLiteral("open project"); }
    void openProjectAt(const QString &startAt) override
    {
        calls << QStringLiteral("open project");
        openedAt = startAt;
    }
    int highestPanel() const override { return panels; }
    // As the main window's: the focus box taking the focus brings the user
    // back to the board.
    void focusBoard() override
    {
        calls << QStringLiteral("focus board");
        pauses().backAtBoard();
    }
    void setHiddenCard(int cardButton) override { calls << QStringLiteral("hide %1").arg(cardButton); }
    void setPanelHeading(int panel, const QString &heading) override { headings.insert(panel, heading); }
    void dragButtonsChanged() override { calls << QStringLiteral("drag buttons"); }
    QWidget *dialogParent() const override { return parent; }
    QString programFolder() const override { return folder; }

    // A board displaying date.
    static RecordingBoard showing(const QDate &date)
    {
        RecordingBoard board;
        board.date = date;
        return board;
    }
    RecordingBoard() = default;
    RecordingBoard(RecordingBoard &&other) noexcept
        : calls(std::move(other.calls)), onRefresh(std::move(other.onRefresh)), onReload(std::move(other.onReload)),
          date(other.date), panels(other.panels), folder(std::move(other.folder)), parent(other.parent),
          headings(std::move(other.headings)), m_shared(other.m_shared)
    {
    }

    // Counts the pauses in those of a real refresh (a RefreshControl's).
    void usePauses(RefreshPauses &shared) { m_shared = &shared; }
    RefreshPauses &pauses() { return m_shared ? *m_shared : m_own; }

    int count(const QString &call) const { return int(calls.count(call)); }

    // Whether the refresh is off now: a pause lives.
    bool refreshSuspended() { return pauses().isPaused(); }

private:
    RefreshPauses m_own;
    RefreshPauses *m_shared = nullptr;
};

// The card editor's printer for tests: records the cards printed.
class RecordingPrinter : public CardPrinter {
public:
    QList<qint64> printed;
    std::function<void()> whilePrinting;  // looks at the editor while it prints

    void printCard(qint64 ref) override
    {
        printed << ref;
        if (whilePrinting)
            whilePrinting();
    }
};
