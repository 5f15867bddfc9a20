/*
 * Assembles a BoardLayout from the panel table, the settings in force in the session, the user's
 * board document and a reload request. build first fixes the panel and slot counts, from the
 * reload request or from the panel table's last row. It then gives them to BoardGeometry with the
 * time scale and fills the headings, colours, title and caption through the small static helpers.
 */
#include "board/boardlayout.h"

#include "common/colour.h"
#include "common/kiverror.h"
#include "store/orgsettings.h"
#include "store/boarddocument.h"
#include "store/projectsession.h"
#include "store/userview.h"
#include "users/userrights.h"

BoardColours BoardColours::fromSettings(const ProjectSettings &settings)
{
    // A default-constructed BoardColours supplies each fallback; titleShadow is never read from
    // the settings, so it keeps its default.
    const BoardColours fallback;
    BoardColours colours;
    colours.background = colourFromText(settings.backColour, fallback.background);
    colours.panel = colourFromText(settings.panelColour, fallback.panel);
    colours.heading = colourFromText(settings.panelLabelColour, fallback.heading);
    colours.slotLine = colourFromText(settings.slotColour, fallback.slotLine);
    return colours;
}

QStringList BoardLayout::headingsFor(const QList<PanelRecord> &panels, int panelCount)
{
    QStringList headings;
    headings.reserve(panelCount);
    // Rows are matched to panels by position, not by their Panel value: with 5 panels and 3 rows,
    // panels 4 and 5 get SpareHeading, as does any row whose Display_name is empty.
    for (int panel = 1; panel <= panelCount; ++panel) {
        const QString name = panel <= panels.size() ? panels.at(panel - 1).displayName : QString();
        headings.append(name.isEmpty() ? SpareHeading : name);
    }
    return headings;
}

QString BoardLayout::titleFor(const QString &systemName, bool useDate, const QString &viewText)
{
    // With dates, "Board" and "Week 11" give "Board - Week 11"; without dates, viewText is
    // ignored.
    return useDate ? systemName + QStringLiteral(" - ") + viewText : systemName;
}

BoardLayout BoardLayout::build(const OrgSettings &settings, const ProjectSession &session,
                               const BoardDocument &document, const ReloadRequest &reload, const QString &viewText)
{
    int panelCount = 0;
    int slotsPerPanel = 0;
    // In reload mode the counts come from the request and the panel table may be empty.
    if (reload.active) {
        panelCount = reload.panelCount;
        slotsPerPanel = reload.slotCount;
    } else {
        if (settings.panels.isEmpty())
            throw KivError(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record: the project has no panels in tblPanel."),
                           QStringLiteral("KivCards"));
        // The last row's Panel value is the panel count, so a table ending at panel 6 gives six
        // panels even when earlier rows are missing.
        panelCount = settings.panels.last().panel;
        slotsPerPanel = settings.panels.last().slotsNumber;
    }

    BoardLayout layout;
    layout.geometry = BoardGeometry(settings.panelsNum, panelCount, slotsPerPanel);
    const ProjectSettings &inForce = session.settings;
    layout.timeBanding = inForce.timeBanding;
    // The scale also shows for queue times, but only timeBanding sets operText.
    layout.showTimeScale = inForce.timeBanding || document.options.showQueueTime;
    layout.geometry.setTimeScale(
        {inForce.timeBandStart, inForce.timeBandEnd, inForce.timeBandInterval, inForce.timeBandUnits},
        layout.showTimeScale);
    layout.headings = headingsFor(settings.panels, panelCount);
    layout.colours = BoardColours::fromSettings(inForce);
    layout.title = titleFor(inForce.systemName, inForce.useDate, viewText);
    layout.windowCaption = UserRights::boardCaption(settings.organisation, session);
    layout.operText = inForce.timeBanding ? TimeBandedOperText : QString();
    layout.smallFontName = document.geometry.smallFontName;
    return layout;
}
