#pragma once

#include <QString>
#include <QStringList>

// The editor's panel list cboPanel: one entry per panel of the board, entry
// k - 1 standing for panel k.
namespace PanelList {

// The board's panel headings, or in flip mode the panel numbers.
QStringList entries(const QStringList &panelHeadings, bool flipMode);

// The entry to select for txtOwning_Panel, or -1 when the list has none for it.
int selectionFor(const QString &owningPanelText, int entryCount);

}  // namespace PanelList
