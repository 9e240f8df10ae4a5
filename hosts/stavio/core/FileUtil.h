// Files of the host: read whole, written beside their place and moved there
// only when complete, so a failed write leaves the old file as it was (see
// safefile::AtomicFile).
#pragma once

#include <string>
#include <vector>

namespace stavio {

// [any thread] each function here.
// A regular file of at most kMaxReadBytes (safefile::readRegularFile).
constexpr size_t kMaxReadBytes = size_t(64) << 20;
bool readFile(const std::string& path, std::string& data);
// Reads a regular file of at most maxBytes; false with the reason in error
// ("cannot read PATH: WHY", safefile::readError). Anything else (a FIFO, a
// device, a folder) is refused without waiting on it.
bool readRegularFile(const std::string& path, size_t maxBytes, std::string& data, std::string& error);
bool writeFileAtomically(const std::string& path, const std::string& data, std::string& error);
// Makes the folder of path and every missing folder above it; false (error
// says which) when one cannot be made or is not a folder.
bool makeParentFolders(const std::string& path, std::string& error);

// Fields of the host's line files: tab-separated, with \\, \t, \n, \r and
// bytes below 0x20 escaped. The readers are false for an escape the writer
// never makes (a lone backslash, \q, \x without two hex digits).
std::string escapeField(const std::string& text);
bool unescapeField(const std::string& text, std::string& out);
bool splitFields(const std::string& line, std::vector<std::string>& fields);
// Whole-text numbers: false for anything but the number alone ("12abc",
// " 5", "", a value out of range).
bool parseInteger(const std::string& text, long long& value);
bool parseReal(const std::string& text, double& value);
// 0..15 for a hex digit of either case, -1 for anything else.
int hexDigit(char c);

} // namespace stavio
