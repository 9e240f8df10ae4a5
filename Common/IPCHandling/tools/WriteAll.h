// Writes all of a text to a file descriptor. The hand-over interrupts its
// thread with a signal, so a write cut short by one is carried on.
#pragma once

#include <cerrno>
#include <string>

#include <unistd.h>

inline bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
