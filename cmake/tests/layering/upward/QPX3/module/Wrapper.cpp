// A wrapper that looks up (an effect's header, an extension's) and into
// test code.
#include "Wrapper.h"
#include "ZQ_Fx/Fx.h"
#include "core/Service.h"
#include "FakeDevice.h"

#include <vector>
