// A program started by a test that dies with the test process, also when
// the test crashes or is killed (the signal comes when the thread that
// started it ends: start it on the test's own thread). With a bound, it is
// also ended by SIGALRM once that many seconds have passed, whatever
// happens to the test.
#pragma once

#include <QProcess>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace zqtest {

class ChildProcess : public QProcess {
public:
    ChildProcess() : parent_(getpid()) {}
    // Seconds after its start at which it is ended (0: none). Set before
    // start; for programs that do not handle SIGALRM.
    void setLifetimeBound(unsigned seconds) { bound_ = seconds; }

protected:
    void setupChildProcess() override
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test died before the line above: nobody would send it.
        if (getppid() != parent_)
            _exit(127);
        if (bound_) {
            signal(SIGALRM, SIG_DFL);  // an ignored signal stays ignored across exec
            alarm(bound_);             // and a pending alarm stays too
        }
    }

private:
    pid_t parent_;
    unsigned bound_ = 0;
};

}  // namespace zqtest
