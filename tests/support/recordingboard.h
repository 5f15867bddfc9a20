#pragma once

#include "board/boardcommands.h"

#include <QStringList>
#include <functional>

// BoardCommands for tests of commands and dialogs without a main window:
// records each call ("suspend", "resume", "refresh", "reload", "open
// project", "focus board", "hide 0" ...) and hands refresh, suspend and
// resume on to what a test plugs in (a real RefreshControl, a counter).
class RecordingBoard : public BoardCommands {
public:
    QStringList calls;
    std::function<bool()> onRefresh;  // RefreshBoard's work; without it the refresh succeeds
    std::function<void()> onReload;
    std::function<void()> onSuspend;
    std::function<void()> onResume;
    QDate date = QDate::currentDate();
    int panels = 8;
    QString folder;
    QWidget *parent = nullptr;
    QString openedAt;  // where the last openProjectAt() started

    bool refreshBoard() override
    {
        calls << QStringLiteral("refresh");
        return onRefresh ? onRefresh() : true;
    }
    void reloadBoard() override
    {
        calls << QStringLiteral("reload");
        if (onReload)
            onReload();
    }
    QDate displayedDate() const override { return date; }
    void suspendRefresh() override
    {
        calls << QStringLiteral("suspend");
        if (onSuspend)
            onSuspend();
    }
    void resumeRefresh() override
    {
        calls << QStringLiteral("resume");
        if (onResume)
            onResume();
    }
    void openProject() override { calls << QStringLiteral("open project"); }
    void openProjectAt(const QString &startAt) override
    {
        calls << QStringLiteral("open project");
        openedAt = startAt;
    }
    int highestPanel() const override { return panels; }
    void focusBoard() override { calls << QStringLiteral("focus board"); }
    void setHiddenCard(int cardButton) override { calls << QStringLiteral("hide %1").arg(cardButton); }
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

    int count(const QString &call) const { return int(calls.count(call)); }

    // Whether the refresh is off now: the last of the suspends and resumes.
    bool refreshSuspended() const
    {
        for (qsizetype i = calls.size() - 1; i >= 0; --i) {
            if (calls.at(i) == QLatin1String("suspend"))
                return true;
            if (calls.at(i) == QLatin1String("resume"))
                return false;
        }
        return false;
    }
};
