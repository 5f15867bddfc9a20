#pragma once

#include "store/orgsettings.h"

// The values a settings dialog holds for a project at its defaults, with the
// panel count and slots given: what a user who changes nothing would save.
SettingsDialogValues completeDialogValues(int panels, int slotCount);
