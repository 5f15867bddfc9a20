#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class ProjectDatabase;
struct AppContext;

// One entry of the re-analysis field list: what the list shows and the card
// column it stands for.
struct FlipFieldEntry {
    QString caption;
    QString column;
};

// Re-analysis (flip mode): the board regrouped for a while by the values of
// one card field, each distinct value a panel, numbered in value order. The
// grouping lives in the work table tblFlip and in the board document's flip
// mode and field; the cards are never written. It ends when a project is opened.
class ReanalyseBoard {
public:
    // The board a re-analysis regroups: the main window's (through the flip
    // dialog) or the command line's picture of it.
    class Board {
    public:
        virtual ~Board() = default;
        // RefreshBoard; false after a reported error.
        virtual bool refreshBoard() = 0;
        // Panels on the board.
        virtual int panelCount() const = 0;
        // The caption of panel heading lblPanel(panel).
        virtual void setHeading(int panel, const QString &heading) = 0;
        // The board has been drawn again (regrouped, or normal after an
        // error): the user is back at it.
        virtual void backAtBoard() {}
    };

    enum class Result { Regrouped, TooManyPanels, Failed };

    ReanalyseBoard(AppContext &context, Board &board);

    // The board regrouped by document.flipField(), with every message: the
    // refusal beyond panelsMax, the null-value and other error boxes (after
    // which the normal board is shown again). The first re-analysis of a run
    // waits two seconds, letting events run.
    Result run();

    // The fields the list offers: the rows of tblTCA after the seven fixed
    // card fields, in stored order, each shown by its display name (or its
    // column name when it has none).
    static QList<FlipFieldEntry> fieldList(ProjectDatabase &db);

    // Rebuilds this connection's own tblFlip (a temporary table that hides
    // the project's stored one, so users re-analysing at once keep their
    // groupings apart and the file is never written) for the field, as one:
    // one DELETE, one INSERT ... SELECT DISTINCT numbering the distinct
    // values of the cards not removed (without panel 1's when ignorePanel1)
    // 1, 2, 3 ... in value order. Returns the values in rank order. Throws
    // KivError: 0x80040E10 for a field that is not a card column (nothing is
    // then written), 541 when another user's write keeps the cards from being
    // read.
    static QList<QVariant> regroup(ProjectDatabase &db, const QString &field, bool ignorePanel1);

    static constexpr int FirstPauseMs = 2000;

    static inline const QString DeniedTitle = QStringLiteral("Re Analyse Denied");
    static QString deniedText();
    static inline const QString FlipMaxTitle = QStringLiteral("Re analyse data - Flip max");
    static QString flipMaxText(int valueCount, int panelsMax);
    static inline const QString NullTitle = QStringLiteral("Re Analyse error use of a null");
    static QString nullText();
    static inline const QString ErrorTitle = QStringLiteral("Re Analyse error ");
    static QString notEnoughPanelsText(const QString &description, qint32 number);
    static QString unexpectedText(const QString &description, qint32 number);

private:
    void waitOnce();
    void showError(qint32 number, const QString &description);

    AppContext &m_context;
    Board &m_board;
};
