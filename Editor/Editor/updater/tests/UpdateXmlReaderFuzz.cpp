// Any bytes as an update description: the reader must neither crash nor
// keep an item without a download URL.
#include "UpdateXmlReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UpdateXmlReader::VERSIONS installed;
    installed.version[UpdateXmlReader::VERSIONS::MAIN] = 0x01020000;
    installed.version[UpdateXmlReader::VERSIONS::DRIVER] = 0x01000000;
    UpdateXmlReader reader(QByteArray(reinterpret_cast<const char*>(data), int(size)), installed);
    for (const UpdateItem* item : reader)
        if (item->file.isEmpty())
            std::abort();
    return 0;
}
