/*
 * Carries one command over a connection of its own: connectTo opens the socket, a Control record
 * goes out, and records are read until a ControlReply fills the caller's reply; then the socket is
 * closed.
 */
#include "ControlClient.h"

#include "DevSimWire.h"

#include <unistd.h>

namespace devsim {

bool sendControl(const std::string& socketPath, const std::string& command, ControlReply& reply,
                 std::string* error, int timeoutMs)
{
    int fd = connectTo(socketPath, error, timeoutMs);
    if (fd < 0)
        return false;
    bool done = false;
    if (sendAll(fd, RecordWriter().text(command).frame(Rec::Control))) {
        RecordParser parser;
        Record rec;
        // Only the reply is sent to a client that did not say Hello.
        while (readRecord(fd, parser, rec, timeoutMs)) {
            // Each read gets the full timeoutMs again, so skipped records lengthen the total wait.
            if (rec.type != Rec::ControlReply)
                continue;
            RecordReader r(rec.body);
            uint8_t ok = 0;
            r.u8(&ok);
            reply.ok = ok == 1;
            reply.wrong = ok == 2;
            reply.text = r.restText();
            done = true;
            break;
        }
    }
    close(fd);
    if (!done && error)
        *error = "no answer from the simulator at " + socketPath;
    return done;
}

}  // namespace devsim
