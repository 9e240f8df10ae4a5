// Outside bytes: lines read from a stream, and file specs made from paths and
// from serialised spec blocks.
#include "framework/model/QRP_Text.h"
#include "framework/model/YFile.h"
#include "framework/model/YStream.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Feeds the same arbitrary bytes to line reading on a memory stream, to the path functions of a
// file spec and to its serialised form. Results are not compared with anything; the run only has
// to finish without a fault.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    YMemoryStream stream(bytes.empty() ? nullptr : bytes.data(), long(bytes.size()), long(bytes.size()));
    const long length = size > 0 ? long(data[0] % 64) : 0;
    const char delimiters[] = {',', ';', 0};
    for (int i = 0; i < 1000 && stream.GetMarker() < stream.GetLength(); ++i) {
        std::vector<char> line(size_t(length) + 1);
        const long before = stream.GetMarker();
        stream.ReadLine(line.data(), length, (i & 1) ? delimiters : nullptr);
        // With length 0 a read consumes nothing, so the loop would repeat without progress.
        if (stream.GetMarker() == before)
            break;
    }

    // The bytes as a path (terminated copy), and as a serialised spec.
    std::vector<char> path(bytes.begin(), bytes.end());
    path.push_back(0);
    YFileSpec spec;
    spec.SetFullPath(path.data());
    // Half the size still lies inside the terminated copy, so this name is the tail of the path.
    spec.SetFileName(path.data() + (size > 1 ? size / 2 : 0));
    char text[kQRP_MaxPathLength + 1];
    QRP_GetText(text, [&](char* t, long n) { spec.GetFileName(t, n); });
    QRP_GetText(text, [&](char* t, long n) { spec.GetParentDirPath(t, n); });
    QRP_GetText(text, [&](char* t, long n) { spec.GetExtension(t, n); });
    std::vector<uint8_t> info(size_t(spec.GetFileInfoSize()), 0);
    // Longer input is cut to the block size; shorter input leaves zeros behind it.
    std::memcpy(info.data(), data, size < info.size() ? size : info.size());
    if (spec.SetFileInfo(info.data(), long(info.size())))
        QRP_GetText(text, [&](char* t, long n) { spec.GetFileName(t, n); });
    return 0;
}
