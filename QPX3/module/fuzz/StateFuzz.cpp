// Plug-in state of the channel strip from arbitrary bytes, read by the
// device-linked component that every shipped plug-in uses: refused or
// taken without a fault, and every value it writes to the parameter memory
// (the staged library, no device) is one the memory can hold.
#include "module/MyQpxComponent.h"

#include "ZQ_DoDevaz/YChannel_StripEffect.h"
#include "ZQ_DoDevaz/YChannel_StripStorage.h"

#include "DeviceSession.h"
#include "MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Strip {
    Strip() : effect(CreateChannelStripEffect(nullptr))
    {
        if (!memory.ok()) {
            std::fprintf(stderr, "staged MemAPI_ZQ640.bundle not usable (ZQ640_STAGE_DIR)\n");
            std::abort();
        }
        effect->GetChannelStripStorage()->SetMemAPI(memory.memory, 2, false);
    }
    ~Strip()
    {
        effect->GetChannelStripStorage()->SetMemAPI(nullptr, 0, false);
        effect->DoDispose();
        delete effect;
    }
    devsim::StagedMemory memory;
    YChannel_StripEffect* effect;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Ostrel;
    static Strip strip;
    auto* component = new MyQpx::Component(strip.memory.memory, strip.effect,
                                           strip.effect->GetChannelStripStorage(), 2);
    auto* in = new qpx3host::MemoryStream(std::vector<char>(data, data + size));
    component->setState(in);
    auto* out = new qpx3host::MemoryStream;
    component->getState(out);
    out->release();
    in->release();
    component->release();
    return 0;
}
