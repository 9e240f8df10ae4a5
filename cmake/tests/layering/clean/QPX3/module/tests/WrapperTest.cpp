// A test may use lower test support.
#include "Wrapper.h"
#include "FakeDevice.h"
