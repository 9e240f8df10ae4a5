// Plug-in state of the channel strip from arbitrary bytes: the processor's
// setState must refuse or take any input without a fault.
#include "module/YQpx3EffectWrapper.h"
#include "module/YQrpFactory.h"

#include "HostApplication.h"
#include "MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Ostrel;
    auto* host = new qpx3host::HostApplication;
    auto* processor = new YQpx3EffectWrapper;
    if (processor->initialize(static_cast<Qpx::IHostApplication*>(host)) == resultOk) {
        auto* stream = new qpx3host::MemoryStream(std::vector<char>(data, data + size));
        processor->setState(stream);
        auto* out = new qpx3host::MemoryStream;
        processor->getState(out);
        out->release();
        stream->release();
    }
    processor->terminate();
    processor->release();
    host->release();
    return 0;
}
