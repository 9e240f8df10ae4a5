/*
 * Appends each message to the log, then checks the environment anew every call.
 */
#include "HostLog.h"

#include <cstdio>
#include <cstdlib>

namespace stavio {

void HostLog::line(const std::string& text)
{
    log.push_back(text);
    if (std::getenv("STAVIO_VERBOSE"))
        std::fprintf(stderr, "stavio-host: %s\n", text.c_str());
}

} // namespace stavio
