/*
 * Builds the panel list's entries and finds the entry index for a panel number held as text.
 */
#include "editor/panellist.h"

namespace PanelList {

QStringList entries(const QStringList &panelHeadings, bool flipMode)
{
    if (!flipMode)
        return panelHeadings;
    QStringList numbers;
    for (int panel = 1; panel <= panelHeadings.size(); ++panel)
        numbers << QString::number(panel);
    return numbers;
}

int selectionFor(const QString &owningPanelText, int entryCount)
{
    const int panel = owningPanelText.trimmed().toInt();
    // Text that isn't a number reads as 0 and gives -1; panel 3 gives index 2.
    return (panel >= 1 && panel <= entryCount) ? panel - 1 : -1;
}

}  // namespace PanelList
