#pragma once

#include "board/editorrequest.h"
#include "editor/carddraft.h"
#include "store/cardlock.h"

#include <QDate>
#include <QMap>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <array>

#include <optional>

struct AppContext;
class KivError;

// What the editor needs from the board: the board's date (the main window's
// date picker) and the panel headings, panel 1 first.
struct EditorBoard {
    QDate date;
    QStringList panelHeadings;
};

// Everything the editor's Load prepares before the windows show.
struct EditorLoad {
    CardDraft draft;
    bool fastCreate = false;       // a new card filled from a template card
    QStringList panelEntries;      // cboPanel
    int panelSelection = -1;       // -1: cboPanel shows no selection
    QMap<QString, QString> captions;  // label control -> caption
    bool doneAllowed = true;       // btnDone (off for a read-only user)
    bool replicateAllowed = true;  // btnReplicate (off for a new card, a template, a read-only user)
    bool printAllowed = true;      // btnPrint (off for a new card)
    QString printToolTip;
    QString startDateToolTip;
    bool gone = false;             // the card is no longer in the project: the editor does not open
    QString viewOnlyText;          // another user has the card open: the editor shows this and does not save
    std::array<bool, 18> fieldHasList{};  // Kiv3..Kiv20: the field has a drop-down list
};

// The editor's Load, without the windows: reads an existing card (taking the
// card lock in tblUsers in the same transaction), prepares a new card in the chosen panel (dates
// deduced in week, month and year views, times from the click on a
// time-banded board) or a new card filled from a fast-create template; then
// the panel list, the labels and the drop-down flags. What it loads is the
// editor's request: the card named by its cardRef, or for a template the
// template card (whose reference the request's cardRef then takes), or a new
// card in its panel at its position.
class CardLoader {
public:
    CardLoader(AppContext &context, const QDate &today);

    // The Load; messages (panel out of range, next month) are shown as they
    // arise. Throws KivError; what was loaded until then stays in into.
    void load(EditorRequest &request, const EditorBoard &board, EditorLoad &into);

    // The Load with its failure handling: a missing column gets a message of
    // its own, every other error goes to the error report under
    // "KivTop Load"; either way what was loaded is returned.
    EditorLoad run(EditorRequest &request, const EditorBoard &board);

    static inline const QString Operation = QStringLiteral("KivTop Load");
    static inline const QString OutOfRangeTitle = QStringLiteral("Panel Out of Range");
    static QString outOfRangeText();
    static QString missingColumnText(const KivError &error);
    static QString printToolTipFor(qint64 openCardRef);
    static QString elapsedToolTip(const QDate &start, const QDate &today);

    // A card another user has open. Live: look at it, or wait and try again.
    // Stale (their program stopped keeping it): take it over, or look.
    static inline const QString OpenElsewhereTitle = QStringLiteral("KivCard Open");
    static QString openElsewhereText(const CardLock::Holder &holder);
    static QString staleLockText(const CardLock::Holder &holder);
    static QString viewOnlyText(const QString &otherUser);

private:
    // The card's row, read in the transaction that takes its lock (when
    // lock is set); a card another user holds is read without it.
    struct LockedRead {
        std::optional<QSqlRecord> row;
        std::optional<CardLock::Holder> holder;
    };
    LockedRead readLocked(qint64 ref, bool lock, bool takeOverStale);
    // The row of an existing card, its lock taken when it can be; nothing
    // when the card is gone. Asks about another user's lock.
    std::optional<QSqlRecord> lockAndRead(qint64 ref, bool lock, EditorLoad &into);
    void readCard(qint64 ref, EditorLoad &into);
    void prepareNewCard(const EditorRequest &request, const EditorBoard &board, EditorLoad &into);

    AppContext &m_context;
    QDate m_today;
};
