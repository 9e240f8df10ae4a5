// One control command to the simulated ZQ640: what `zq640-devsim ctl` and
// the tests use to plug, unplug, edit from the front panel, read the log...
#pragma once

#include <string>

namespace devsim {

struct ControlReply {
    bool ok = false;    // the daemon carried the command out
    std::string text;   // its answer, or why it refused
};

// Sends `command` (words separated by blanks) to the daemon at socketPath
// and waits up to timeoutMs for the answer. False, with the reason in
// *error, when the daemon cannot be reached or does not answer.
bool sendControl(const std::string& socketPath, const std::string& command, ControlReply& reply,
                 std::string* error, int timeoutMs = 5000);

}  // namespace devsim
