/*
 * Registers both resource collections from outside any namespace, as Q_INIT_RESOURCE requires.
 */
#include "Resources.h"

#include <QtGlobal>

void ZQInitResources()
{
    Q_INIT_RESOURCE(ZQ);
    Q_INIT_RESOURCE(ZQTr);
}
