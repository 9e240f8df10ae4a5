// Looks only down.
#include "Wrapper.h"
#include <Base.h>
#include <vector>
