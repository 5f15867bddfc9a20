#pragma once

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTime>

// The period a board shows around its date ("" is the date alone).
namespace PeriodView {
inline const QString None;
inline const QString Week = QStringLiteral("w");
inline const QString Month = QStringLiteral("m");
inline const QString Quarter = QStringLiteral("q");
inline const QString Year = QStringLiteral("y");
}  // namespace PeriodView

// How a board without a period compares its cards' dates with its own.
namespace DateView {
inline const QString Equal = QStringLiteral(" = ");
inline const QString AndPrior = QStringLiteral(" <= ");
inline const QString AndFuture = QStringLiteral(" >= ");
inline const QString PriorOnly = QStringLiteral(" < ");
inline const QString FutureOnly = QStringLiteral(" > ");
}  // namespace DateView

// The user's view options (the Settings menu's switches and the refresh
// interval).
struct BoardViewOptions {
    bool deduceDate = false;
    bool ignorePanel1 = false;
    bool showQueueTime = false;
    bool useSmallFonts = false;
    qint32 refreshInterval = 0;  // milliseconds; 0: refresh off
    bool showCount = false;
    bool remindMe = false;
    bool blockTime = false;
    bool swapButtons = false;
};

// The board's measures in twips, as its Load laid it out.
struct BoardMeasures {
    qint32 panelWidth = 0, slotLineRight = 0, cardWidth = 0, cardLeft = 0, panelLabelWidth = 0;
    qint16 cardFontSize = 0, panelLabelFontSize = 0, slotSpacing = 0, timeBandCount = 0;
    QString smallFontName;
};

// What the last refresh placed: the card shown on each button and its
// version, and what the placement has to carry to the next refresh.
struct BoardPlacement {
    QHash<int, qint64> cardRefs;      // card button number -> Kiv_Ref
    QHash<int, qint64> cardVersions;  // card button number -> the Row_Version the board shows (-1: not known)
    int cardButtonIndex = 0;          // the last card button placed
    bool slotsExhausted = false;
    bool outsideBandScope = false;
    bool slotsSaved = false;  // the slot calculation has asked for a bigger board once
    int bandStackCount = 0;
    int tbLastSlot = 0;
    int tbLastPanel = 0;
};

// The last press on a panel: the height (twips from the panel's top; 0 when
// none is waiting for a new card) and, on a time-banded board, the time of
// day under it.
struct PanelPoint {
    float y = 0;
    QTime time;
};

// The board as the user sees it: the date it shows, the period and date
// view, re-analysis (flip mode and its field), the view options, the layout,
// and what the last refresh placed. changed() says that what the board shows
// has changed (the date, the views, flip mode or its field).
class BoardDocument : public QObject {
    Q_OBJECT
public:
    explicit BoardDocument(QObject *parent = nullptr);

    QDate displayedDate() const { return m_displayedDate; }
    void setDisplayedDate(const QDate &date);

    const QString &periodView() const { return m_periodView; }
    void setPeriodView(const QString &periodView);
    const QString &dateView() const { return m_dateView; }
    void setDateView(const QString &dateView);

    // Re-analysis: the board shows tblFlip grouped by flipField.
    bool flipMode() const { return m_flipMode; }
    void setFlipMode(bool on);
    const QString &flipField() const { return m_flipField; }
    void setFlipField(const QString &field);

    BoardViewOptions options;
    BoardMeasures geometry;
    BoardPlacement placement;
    PanelPoint press;

    // The refresh's own switches.
    bool boardBusy = false;
    bool refreshAfterEdit = false;
    bool flipPaused = false;  // the first re-analysis of the run has made its pause

signals:
    void changed();
    void displayedDateChanged(const QDate &date);

private:
    void setText(QString &member, const QString &text);

    QDate m_displayedDate;
    QString m_periodView;
    QString m_dateView;
    bool m_flipMode = false;
    QString m_flipField;
};
