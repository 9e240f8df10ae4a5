// The reader of the project attribute set "Z640" over any text the host's
// project file could hold.
#include "HWSetupCash.h"

#include "HostAttributes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(char(data[i]));
        }
    }
    if (!line.empty())
        lines.push_back(line);
    auto* attributes = new stavio::HostAttributes;
    size_t pos = 0;
    std::string error;
    if (attributes->read(lines, pos, error)) {
        Ostrel::HWSetupCash cash;
        Ostrel::readCashAttributes(attributes, cash, [](const std::string&) {});
        // What was read fits its fields and writes again.
        auto* out = new stavio::HostAttributes;
        Ostrel::writeCashAttributes(out, cash);
        out->release();
    }
    attributes->release();
    return 0;
}
