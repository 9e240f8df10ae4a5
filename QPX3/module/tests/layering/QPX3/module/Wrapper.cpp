// A wrapper that looks up: an effect's header and a host header.
#include "Wrapper.h"
#include "ZQ_Fx/Fx.h"
#include "core/Service.h"
