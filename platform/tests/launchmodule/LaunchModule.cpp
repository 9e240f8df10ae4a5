// A module that opens a document without waiting and may be unloaded before
// the viewer ends, as a host extension is.
#include "Folders.h"

extern "C" __attribute__((visibility("default"))) int LaunchModule_open(const char* path, const char* what)
{
    return LSOpenURLDetached(path, ZQLogLaunchFailure(what));
}
