// A simulated ZQ640 of its own for a test or benchmark: the staged
// zq640-devsim on a socket in a fresh temporary folder. The process's
// ZQ640_DEVSIM_SOCKET points at it, so plug-ins made afterwards talk to it.
#pragma once

#include "ControlClient.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace devsim {

class DevSimProcess {
public:
    // Starts the daemon and waits until it answers (check running()). The
    // socket lies in the daemon's own folder unless socketPath names one.
    // The daemon is killed when the thread that made this object ends (the
    // test's process crashing included): make it on the test's own thread.
    explicit DevSimProcess(const std::vector<std::string>& extraArgs = {}, const std::string& socketPath = {});
    // Stops it if still running.
    ~DevSimProcess();
    DevSimProcess(const DevSimProcess&) = delete;
    DevSimProcess& operator=(const DevSimProcess&) = delete;

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string& socket() const { return socket_; }
    const std::string& folder() const { return folder_; }
    // What the daemon printed.
    std::string output() const;

    // One control command; ok false with the reason when it failed.
    ControlReply ctl(const std::string& command) const;
    // The reply's text when ok, else "ERROR: " and the reason.
    std::string text(const std::string& command) const;
    std::map<std::string, std::string> status() const;
    // A parameter of the device's memory as the library reads it (signed
    // values sign-extended); 0xDEADBEEF when it cannot be read.
    uint32_t get(uint16_t id, uint16_t channel, uint16_t index = 0) const;
    // A text item of the device's memory (a strip's name), its elements as
    // bytes up to the first zero; empty when the device has no such item.
    // An element that cannot be read ends the text.
    std::string getText(uint16_t id, uint16_t channel) const;

    // Ends the daemon with `stop`; its exit status, or -1 when it had to be
    // killed (or was not running).
    int stop();
    // Kills it without a word, as a crash would.
    void kill();

private:
    std::string folder_;
    std::string socket_;
    pid_t pid_ = -1;
};

// Device clients, each greeted as a driver greets the daemon, that take
// every place the daemon has left for them until freed (or destroyed): a
// driver that comes meanwhile is refused, as on a machine where many
// programs hold the interface.
class TakenPlaces {
public:
    // Takes the places of the daemon on socket.
    explicit TakenPlaces(const std::string& socket);
    ~TakenPlaces() { free(); }
    TakenPlaces(const TakenPlaces&) = delete;
    TakenPlaces& operator=(const TakenPlaces&) = delete;

    // The places it holds.
    size_t held() const { return fds_.size(); }
    // Whether the daemon refused the next client, so that none was left.
    bool all() const { return all_; }
    void free();

private:
    std::vector<int> fds_;
    bool all_ = false;
};

// The staged daemon (<stage>/bin/zq640-devsim).
std::string stagedDevSimPath();

// Polls until cond() holds or timeoutMs passes; whether it held.
bool waitUntil(const std::function<bool()>& cond, int timeoutMs = 5000);

}  // namespace devsim
