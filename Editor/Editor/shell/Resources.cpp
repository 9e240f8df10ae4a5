#include "Resources.h"

#include <QtGlobal>

void ZQInitResources() { Q_INIT_RESOURCE(ZQ); }
