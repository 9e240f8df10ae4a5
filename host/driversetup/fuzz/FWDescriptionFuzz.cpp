// The FireWire stream driver stand-in's description over any text: parsed
// or refused, and whatever parses builds its records inside their bounds.
#include "FWDescription.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<fwdriver::Service> services;
    std::string error;
    if (!fwdriver::parseDescription(std::string(reinterpret_cast<const char*>(data), size), services, error))
        return 0;
    // Exactly the records' sizes, so a word written past one is seen.
    std::vector<uint8_t> system(Ostrel::kXJSystemRecordSize);
    std::vector<uint8_t> device(Ostrel::kXJDeviceRecordSize);
    for (const fwdriver::Service& s : services) {
        fwdriver::buildSystemRecord(s, system.data());
        for (const fwdriver::Device& d : s.devices)
            fwdriver::buildDeviceRecord(d, device.data());
    }
    return 0;
}
