#include "board/boardlayout.h"

#include "common/colour.h"
#include "common/kiverror.h"
#include "store/orgsettings.h"
#include "store/programstate.h"
#include "store/userview.h"
#include "users/userrights.h"

BoardColours BoardColours::fromState(const ProgramState &state)
{
    const BoardColours fallback;
    BoardColours colours;
    colours.background = colourFromText(state.backColour, fallback.background);
    colours.panel = colourFromText(state.panelColour, fallback.panel);
    colours.heading = colourFromText(state.panelLabelColour, fallback.heading);
    colours.slotLine = colourFromText(state.slotColour, fallback.slotLine);
    return colours;
}

QStringList BoardLayout::headingsFor(const QList<PanelRecord> &panels, int panelCount)
{
    QStringList headings;
    headings.reserve(panelCount);
    for (int panel = 1; panel <= panelCount; ++panel) {
        const QString name = panel <= panels.size() ? panels.at(panel - 1).displayName : QString();
        headings.append(name.isEmpty() ? SpareHeading : name);
    }
    return headings;
}

QString BoardLayout::titleFor(const QString &systemName, bool useDate, const QString &viewText)
{
    return useDate ? systemName + QStringLiteral(" - ") + viewText : systemName;
}

BoardLayout BoardLayout::build(const OrgSettings &settings, const ProgramState &state, const ReloadRequest &reload,
                               const QString &viewText)
{
    int panelCount = 0;
    int slotsPerPanel = 0;
    if (reload.active) {
        panelCount = reload.panelCount;
        slotsPerPanel = reload.slotCount;
    } else {
        if (settings.panels.isEmpty())
            throw KivError(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record: the project has no panels in tblPanel."),
                           QStringLiteral("KivCards"));
        panelCount = settings.panels.last().panel;
        slotsPerPanel = settings.panels.last().slotsNumber;
    }

    BoardLayout layout;
    layout.geometry = BoardGeometry(settings.panelsNum, panelCount, slotsPerPanel);
    layout.timeBanding = state.timeBanding;
    layout.showTimeScale = state.timeBanding || state.showQueueTime;
    layout.geometry.setTimeScale(
        {state.timeBandStart, state.timeBandEnd, state.timeBandInterval, state.timeBandUnits}, layout.showTimeScale);
    layout.headings = headingsFor(settings.panels, panelCount);
    layout.colours = BoardColours::fromState(state);
    layout.title = titleFor(state.systemName, state.useDate, viewText);
    layout.windowCaption = UserRights::boardCaption(settings.organisation, state);
    layout.operText = state.timeBanding ? TimeBandedOperText : QString();
    layout.smallFontName = state.smallFontName;
    return layout;
}
