// An effect uses the wrappers below it.
#include "Wrapper.h"
