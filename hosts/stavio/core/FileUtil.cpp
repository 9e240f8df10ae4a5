#include "FileUtil.h"

#include "SafeFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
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

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool unescapeField(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (++i >= text.size())
            return false;  // a lone backslash at the end
        switch (text[i]) {
        case '\\': out.push_back('\\'); break;
        case 't': out.push_back('\t'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 'x':
            if (i + 2 >= text.size() || hexDigit(text[i + 1]) < 0 || hexDigit(text[i + 2]) < 0)
                return false;
            out.push_back(char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
            i += 2;
            break;
        default: return false;  // no escape the writer makes
        }
    }
    return true;
}

bool splitFields(const std::string& line, std::vector<std::string>& fields)
{
    fields.clear();
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        fields.emplace_back();
        if (!unescapeField(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start),
                           fields.back()))
            return false;
        if (tab == std::string::npos)
            return true;
        start = tab + 1;
    }
}

bool parseInteger(const std::string& text, long long& value)
{
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-'))
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno != ERANGE && end == text.c_str() + text.size();
}

bool parseReal(const std::string& text, double& value)
{
    // As the writer writes them: no blank or "+" before, no hexadecimal form.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || text[0] == '+' ||
        text.find_first_of("xX") != std::string::npos)
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // Underflow reads as the nearest value the writer could have meant.
    return end == text.c_str() + text.size() && !(errno == ERANGE && std::isinf(value));
}

} // namespace stavio
