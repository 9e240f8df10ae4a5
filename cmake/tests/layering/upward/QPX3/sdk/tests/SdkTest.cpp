// A test of the SDK that includes the extension above it.
#include <core/Service.h>
