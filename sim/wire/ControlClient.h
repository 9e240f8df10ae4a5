// One control command to the simulated ZQ640: what `zq640-devsim ctl` and
// the tests use to plug, unplug, edit from the front panel, read the log...
#pragma once

#include <cstdint>
#include <string>

namespace devsim {

struct ControlReply {
    bool ok = false;    // the daemon carried the command out
    std::string text;   // its answer, or why it refused
    bool wrong = false; // refused as a wrong command or argument (its usage in text)
};

// The reply's status byte on the wire: 1 done, 2 a wrong command, 0 refused.
inline uint8_t replyStatus(const ControlReply& reply) { return reply.ok ? 1 : reply.wrong ? 2 : 0; }

// Sends `command` (words separated by blanks) to the daemon at socketPath
// and waits up to timeoutMs for the answer. False, with the reason in
// *error, when the daemon cannot be reached or does not answer.
bool sendControl(const std::string& socketPath, const std::string& command, ControlReply& reply,
                 std::string* error, int timeoutMs = 5000);

}  // namespace devsim
