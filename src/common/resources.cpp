/*
 * Registers the kivcards resource bundle; Q_INIT_RESOURCE must run outside any namespace.
 */
#include "common/resources.h"

#include <QtGlobal>

static void initResourcesOutsideNamespace()
{
    Q_INIT_RESOURCE(kivcards);
}

void initKivcardsResources()
{
    initResourcesOutsideNamespace();
}
