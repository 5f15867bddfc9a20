#pragma once

#include "board/boardsnapshot.h"
#include "common/collectingdialogs.h"
#include "store/scratchsettings.h"
#include "store/appcontext.h"

#include <QImage>
#include <QSize>

class BoardCanvas;

// The board of the bench project for one date and view, loaded the way the
// command line loads it (no backup, nothing written to the project), ready to
// be refreshed again and again as the refresh timer does.
class BenchBoard {
public:
    // A maximised board window on a 1920 x 1080 screen at 96 dpi.
    static constexpr QSize WindowTwips{28800, 16200};

    // The board of the large project, or of a copy of it elsewhere (a
    // server database).
    explicit BenchBoard(const BoardRequest &request, const QString &location = {});

    const BoardSnapshot &snapshot() const { return m_snapshot; }
    RefreshOutcome refresh();
    const CollectingDialogs &dialogs() const { return m_dialogs; }

private:
    ScratchSettings m_settings;
    CollectingDialogs m_dialogs;
    AppContext m_context;
    BoardSnapshot m_snapshot;
};

// The request for the bench project's busiest day (and period view).
BoardRequest busyDayRequest(const QString &periodView = {});

// Puts the snapshot on a canvas laid out for the bench window and paints it
// whole into image (resized to the canvas when needed).
void drawBoard(BoardCanvas &canvas, const BoardSnapshot &snapshot, QImage &image);
// Paints the canvas as it stands into image.
void paintCanvas(BoardCanvas &canvas, QImage &image);
