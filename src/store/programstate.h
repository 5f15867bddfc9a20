#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>

// The run's shared record: which project is open, who is signed on, how the
// board is viewed, the project settings the board works from, the board's
// geometry and the values windows hand to one another. The application owns
// one instance and passes it by reference; it starts zeroed.

namespace PeriodView {
inline const QString None;
inline const QString Week = QStringLiteral("w");
inline const QString Month = QStringLiteral("m");
inline const QString Quarter = QStringLiteral("q");
inline const QString Year = QStringLiteral("y");
}  // namespace PeriodView

namespace DateView {
inline const QString Equal = QStringLiteral(" = ");
inline const QString AndPrior = QStringLiteral(" <= ");
inline const QString AndFuture = QStringLiteral(" >= ");
inline const QString PriorOnly = QStringLiteral(" < ");
inline const QString FutureOnly = QStringLiteral(" > ");
}  // namespace DateView

namespace UserRights {
inline const QString Full = QStringLiteral("3");
inline const QString ReadOnly = QStringLiteral("1");
}  // namespace UserRights

// The default sort tail of the board selection.
inline const QString DefaultCustomQry = QStringLiteral(", tblKivCards.Kiv_Ref");

struct ProgramState {
    // Project and access.
    QString projectPath;
    QString providerName = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
    QString iconPath;
    QString mruFile1, mruFile2, mruFile3, mruFile4;

    // User.
    QString userId;
    QString userStrength;
    bool assistMode = false;
    bool abortStartup = false;
    QString cmdLineUser, cmdLinePassword;
    QString localeLanguage;

    // The user's view.
    QString periodView;
    QString dateView;
    bool deduceDate = false;
    bool ignorePanel1 = false;
    bool showQueueTime = false;
    bool useSmallFonts = false;
    qint32 refreshInterval = 0;
    bool showCount = false;
    bool remindMe = false;
    bool blockTime = false;
    bool swapButtons = false;

    // Project settings in force; colours as decimal text, empty when not set.
    QString systemName;
    QString organisation;
    QString cardColour, backColour, panelColour, panelLabelColour, slotColour, cardCompColour;
    QString cardDispHeading;
    QString cardDispField;
    bool warnNoCards = false;
    bool allowRetro = false;
    bool useDate = false;
    bool useCustomQry = false;
    QString customQry;
    QString userVerofQry;
    bool timeBanding = false;
    QTime timeBandInterval;
    qint16 timeBandUnits = 0;
    QTime timeBandStart;
    QTime timeBandEnd;
    qint16 panelsMax = 0;
    bool useSticky = false;

    // Board geometry, in twips.
    qint32 panelWidth = 0, slotLineRight = 0, cardWidth = 0, cardLeft = 0, panelLabelWidth = 0;
    qint16 cardFontSize = 0, panelLabelFontSize = 0, slotSpacing = 0, timeBandCount = 0;
    QString smallFontName;

    // Board run time.
    QHash<int, qint64> cardRefs;  // card button number -> Kiv_Ref
    QHash<int, qint64> cardVersions;  // card button number -> the Row_Version the board shows (-1: not known)
    int cardButtonIndex = 0;
    bool boardBusy = false;
    bool slotsExhausted = false;
    bool outsideBandScope = false;
    bool cardPanelInvalid = false;
    bool slotsSaved = false;
    int bandStackCount = 0;
    QString currentCardColour;
    QTime cardStartTime;
    int tbLastSlot = 0;
    int tbLastPanel = 0;

    // Passed between windows.
    QString openDialogStart;  // where the next Open dialog starts, once (the copy just saved)
    qint16 selectedPanel = 0;
    float newCardY = 0;
    QTime clickTime;
    qint16 clickedCardButton = 0;
    qint16 openCardButton = 0;
    qint64 openCardRef = 0;
    bool refreshAfterEdit = false;
    bool flipMode = false;
    QString flipField;
    bool flipPaused = false;  // the first re-analysis of the run has made its pause
    QString focusedFieldControl;
    QString focusedFieldColumn;
    std::array<bool, 18> fieldHasList{};  // Kiv3..Kiv20
    QString fastCreateField;
    qint64 fastCreateRef = 0;
    QList<qint64> fastCreateRefs;
    QStringList fastCreateFields;

    bool isReadOnlyUser() const { return userStrength == UserRights::ReadOnly; }
    // "Colour" where the system speaks British English, else "Color".
    QString colourWord() const
    {
        return localeLanguage == QStringLiteral("ENG") ? QStringLiteral("Colour") : QStringLiteral("Color");
    }
};
