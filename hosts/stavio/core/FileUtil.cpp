#include "FileUtil.h"

#include "SafeFile.h"

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace stavio {

bool readFile(const std::string& path, std::string& data)
{
    std::string why;
    return safefile::readRegularFile(path, kMaxReadBytes, data, why);
}

bool readRegularFile(const std::string& path, size_t maxBytes, std::string& data, std::string& error)
{
    std::string why;
    if (safefile::readRegularFile(path, maxBytes, data, why))
        return true;
    error = safefile::readError(path, why);
    return false;
}

bool writeFileAtomically(const std::string& path, const std::string& data, std::string& error)
{
    return safefile::writeFileAtomically(path, data, error);
}

bool makeParentFolders(const std::string& path, std::string& error)
{
    const size_t end = path.rfind('/');
    if (end == std::string::npos || end == 0)
        return true;
    for (size_t i = 1; i <= end; ++i) {
        if (i != end && path[i] != '/')
            continue;
        const std::string folder = path.substr(0, i);
        struct stat st;
        if (::stat(folder.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                error = folder + " is not a folder";
                return false;
            }
            continue;
        }
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
            error = "cannot make " + folder + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

std::string escapeField(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                out += "\\x";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
            } else {
                out.push_back(char(c));
            }
        }
    }
    return out;
}

static int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string unescapeField(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\' || i + 1 >= text.size()) {
            out.push_back(c);
            continue;
        }
        char e = text[++i];
        switch (e) {
        case 't': out.push_back('\t'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 'x':
            if (i + 2 < text.size() + 0 && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
                out.push_back(char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
                i += 2;
            } else {
                out.push_back('x');
            }
            break;
        default: out.push_back(e); break;
        }
    }
    return out;
}

std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        fields.push_back(unescapeField(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return fields;
}

} // namespace stavio
