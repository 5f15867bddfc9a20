/*
 * Only the panel count and the slot count vary; every other value is fixed. The two counts are
 * stored as text, as the dialog's boxes hold them: completeDialogValues(8, 4) puts "8" at index 0
 * and "4" at index 2 of txtMain.
 */
#include "support/dialogvalues.h"

SettingsDialogValues completeDialogValues(int panels, int slotCount)
{
    SettingsDialogValues v;
    v.txtMain[0] = QString::number(panels);
    v.txtMain[2] = QString::number(slotCount);
    v.txtMain[501] = QStringLiteral("KivCard System");
    v.txtMain[503] = QStringLiteral("Widgets R Us");
    v.txtMain[202] = QStringLiteral("09:00:00");
    v.txtMain[203] = QStringLiteral("17:00:00");
    v.txtMain[204] = QStringLiteral("00:30:00");
    v.txtMain[205] = QStringLiteral("1");
    v.txtMainColour[101] = 0xFFFFFF;
    v.txtMainColour[102] = 0xFF80FF;
    v.txtMainColour[103] = 0xEFEFEF;
    v.txtMainColour[104] = 0xFFFFFF;
    v.txtMainColour[105] = 0x404040;
    v.txtMainColour[106] = 0xDFDFDF;
    v.cboMain[1] = QStringLiteral("Kiv3");
    v.chkMain[3] = true;
    return v;
}
