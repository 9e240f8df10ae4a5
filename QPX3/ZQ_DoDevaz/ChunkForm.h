// The channel strip's state chunk in the editor libraries' form: the same
// tree as the plug-ins' chunk ("CHST" holding "FINF", "ZBD " and "PRM "),
// with 4-byte ids, lengths and version instead of 8-byte ones, so 8-byte
// headers and 720 bytes in all. Ids are big-endian, lengths and the version
// little-endian; bodies are copied as they are.
//
// Pure functions over buffers; false (and out untouched) for a malformed
// input: a length that runs past its parent or the buffer, a top chunk
// other than "CHST", trailing bytes, or a version or length that does not
// fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ChunkForm {

inline constexpr size_t kLibrarySize = 720;
inline constexpr size_t kPluginSize = 756;

// The plug-ins' 16-byte-header form -> the editor libraries' form.
bool toLibrary(const uint8_t* in, size_t size, std::vector<uint8_t>& out);
// The editor libraries' form -> the plug-ins' form.
bool toPlugin(const uint8_t* in, size_t size, std::vector<uint8_t>& out);

}  // namespace ChunkForm
