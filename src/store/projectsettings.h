#pragma once

#include <QString>
#include <QTime>

// The default sort tail of the board selection.
inline const QString DefaultCustomQry = QStringLiteral(", tblKivCards.Kiv_Ref");

// The project settings the board works from, as the board's Load put them in
// force from the project row (OrgSettingsStore::applyInForce): a colour left
// Null keeps the colour in force, and without the project's own sort order
// the default one is used. Colours are decimal text, empty when not set.
struct ProjectSettings {
    QString systemName;
    QString organisation;
    QString cardColour, backColour, panelColour, panelLabelColour, slotColour, cardCompColour;
    QString cardDispHeading;  // the heading the project asks cards to show
    QString cardDispField;    // the column chosen for it (CardHeading::apply)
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
};
