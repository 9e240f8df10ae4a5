// A write failure on demand, also for root: while one lives, files of this
// process cannot grow past a few bytes (and SIGXFSZ is ignored, so the
// write fails with EFBIG instead of ending the process).
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace stavio_test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes = 8)
    {
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit limit = old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit old;
    void (*oldHandler)(int);
};

} // namespace stavio_test
