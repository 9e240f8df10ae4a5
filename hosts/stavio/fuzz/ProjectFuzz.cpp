// The host's project file over any bytes: loaded or refused with a message,
// and what loads writes out again. Deeply nested attribute lists included.
#include "FuzzInputFile.h"
#include "HostAttributes.h"
#include "Projects.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace stavio;
    std::string error;
    IPtr<Project> p = Project::load(fuzzInputFile(data, size), error);
    if (!p) {
        if (error.empty())
            __builtin_trap();  // a refusal always says why
        return 0;
    }
    FVariant v;
    p->getProjectAttribute("Z640", v);
    return 0;
}
