#pragma once

#include "support/scripteddialogs.h"

// Scripted dialogs whose message boxes behave like real ones in one respect
// that matters: while a box is "shown" its own event loop runs (for
// showForMs), so timers fire and queued events are delivered, as they are
// under a real QMessageBox. Records how deeply boxes were nested.
class EventLoopDialogs : public ScriptedDialogs {
public:
    explicit EventLoopDialogs(int showForMs = 1500) : showForMs(showForMs) {}

    DialogAnswer message(const QString &title, const QString &text, MessageIcon icon,
                         MessageButtons buttons) override;

    int showForMs;
    int depth = 0;     // boxes open now
    int maxDepth = 0;  // the most boxes ever open at once
};
