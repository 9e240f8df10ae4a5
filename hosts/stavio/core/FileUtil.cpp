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
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    data = s.str();
    return !in.bad();
}

bool readRegularFile(const std::string& path, size_t maxBytes, std::string& data, std::string& error)
{
    // The kind is checked before the open (a FIFO's open waits for a writer)
    // and again on what was opened, which may have been swapped in between;
    // O_NONBLOCK keeps that open from waiting too.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot read " + path + ": not a file";
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "cannot read " + path + ": not a file";
        ::close(fd);
        return false;
    }
    const std::string tooLarge = "cannot read " + path + ": larger than " + std::to_string(maxBytes >> 20) + " MiB";
    if (uint64_t(st.st_size) > maxBytes) {
        error = tooLarge;
        ::close(fd);
        return false;
    }
    // Read to the end, which need not be where fstat said (a growing file).
    data.assign(size_t(st.st_size), '\0');
    size_t done = 0;
    while (true) {
        if (done == data.size()) {
            if (done > maxBytes)
                break;
            data.resize(std::min(maxBytes + 1, done + 65536));
        }
        const ssize_t n = ::read(fd, &data[done], data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    if (done > maxBytes) {
        error = tooLarge;
        return false;
    }
    data.resize(done);
    return true;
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
