// Sends this process's error output (every thread's) to a file for the
// object's lifetime, so that a test can read what was written there.
#pragma once

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

class ErrorOutputToFile {
public:
    explicit ErrorOutputToFile(const std::string& path)
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::dup2(fd, STDERR_FILENO);
            ::close(fd);
        }
    }
    ~ErrorOutputToFile()
    {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    ErrorOutputToFile(const ErrorOutputToFile&) = delete;
    ErrorOutputToFile& operator=(const ErrorOutputToFile&) = delete;

private:
    int saved_ = -1;
};
