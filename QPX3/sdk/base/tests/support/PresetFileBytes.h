// Preset files as bytes, for tests that hand a plug-in a cut or mislabelled
// state: the component state found in a file, and a file made around one.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace presettest {

// The component state inside a preset file, found through its chunk list.
inline std::string componentState(const std::string& preset)
{
    if (preset.size() < 48 || preset.compare(0, 4, "QPX3") != 0)
        return {};
    int64_t list = 0;
    std::memcpy(&list, preset.data() + 40, 8);
    int32_t count = 0;
    std::memcpy(&count, preset.data() + list + 4, 4);
    for (int32_t i = 0; i < count; ++i) {
        const char* entry = preset.data() + list + 8 + 20 * i;
        int64_t offset = 0, size = 0;
        std::memcpy(&offset, entry + 4, 8);
        std::memcpy(&size, entry + 12, 8);
        if (std::string(entry, 4) == "Comp")
            return preset.substr(size_t(offset), size_t(size));
    }
    return {};
}

// A preset file of the class whose 32-digit id `classId` is, holding state.
inline std::string presetOf(const std::string& classId, const std::string& state)
{
    std::string file = "QPX3";
    const int32_t version = 1, count = 1;
    const int64_t list = 48 + int64_t(state.size()), offset = 48, size = int64_t(state.size());
    file.append(reinterpret_cast<const char*>(&version), 4);
    file += classId;
    file.append(reinterpret_cast<const char*>(&list), 8);
    file += state;
    file += "List";
    file.append(reinterpret_cast<const char*>(&count), 4);
    file += "Comp";
    file.append(reinterpret_cast<const char*>(&offset), 8);
    file.append(reinterpret_cast<const char*>(&size), 8);
    return file;
}

}  // namespace presettest
