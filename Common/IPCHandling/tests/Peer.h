// A program started for a test, talked to over its standard input and
// output, line by line. It dies with the test process.
#pragma once

#include <string>
#include <vector>

namespace ipctest {

class Peer {
public:
    Peer(const std::string& program, const std::vector<std::string>& args,
         const std::vector<std::string>& extraEnv = {});
    ~Peer();  // kills the program when it still runs
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool started() const { return pid_ > 0; }
    int pid() const { return pid_; }

    void send(const std::string& line);
    void closeInput();

    // Takes the earliest line not taken yet that starts with prefix, waiting
    // for it when needed; "" when none came within the time. Replies and
    // callback lines interleave freely: each expect takes only its own.
    std::string expect(const std::string& prefix, double timeoutSeconds = 10);
    // Sends a command and waits for its answer line.
    std::string ask(const std::string& command, const std::string& answerPrefix, double timeoutSeconds = 10);
    // Every line received so far.
    const std::vector<std::string>& lines() const { return lines_; }
    // Reads what arrives within the time without waiting for anything.
    void drain(double seconds);

    // Sends a signal and reaps the program. Exit status, or -1.
    int kill(int signal);
    // Waits for the program to end. Exit status, or -1 on time-out.
    int wait(double timeoutSeconds = 10);

private:
    bool readMore(double timeoutSeconds);

    int pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
    std::vector<bool> taken_;
};

}  // namespace ipctest
