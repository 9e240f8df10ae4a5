// What the host did, one line each: read by tests and scripts, and written
// to stderr as well when STAVIO_VERBOSE is set.
#pragma once

#include <string>
#include <vector>

namespace stavio {

// [main thread] all methods.
class HostLog {
public:
    void line(const std::string& text);
    const std::vector<std::string>& lines() const { return log; }

private:
    std::vector<std::string> log;
};

} // namespace stavio
