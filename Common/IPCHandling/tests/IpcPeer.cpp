// The other program of the hand-over tests. It reads one command per line
// and answers with one line; the low side's callbacks arrive as "cb <name>"
// lines whenever they happen.
//
//   pid                 -> "pid <n>"
//   names               -> "names <mutex> <event> <ack> <segment> <guard>"
//   low-start [stuck]   -> "ok"   (stuck: WillReleaseMutex blocks until
//                                  "unstick" or Term)
//   unstick             -> "ok"
//   low-term            -> "termed"
//   high-begin          -> "begin <result> <ms>"
//   high-end            -> "ended"
//   mutex-hold NAME     -> "held <wait result>"
//   mutex-release       -> "released"
//   event-set NAME N    -> "set <created>"
//   check | writemark | deletemark -> "done"
//   mark-churn          -> "churning", then writes and removes the mark until killed
//   check-waiting N     -> "checked <mutex count>"  (the waiting side's check,
//                          N times in a row)
//   readmark            -> "mark none", "mark unknown" or "mark id <pid>"
//   folder              -> "folder <path of the hand-over's folder>"
//   exit, or end of input: leaves, deleting what it made
#include "CrashProblemSolver.h"
#include "Posix/CrashMark.h"
#include "Posix/HandoverFolder.h"
#include "WriteAll.h"
#include "XJEvent.h"
#include "XJMutex.h"
#include "XJNames.h"
#include "XJSwitcherHandler.h"
#include "XJSwitcherHigh.h"
#include "XJSwitcherLow.h"

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

std::mutex gOut;

void say(const std::string& text)
{
    std::lock_guard<std::mutex> g(gOut);
    WriteAll(STDOUT_FILENO, text + "\n");
}

class Handler : public CXJSwitcherHandler {
public:
    explicit Handler(bool stuck) : stuck_(stuck) {}
    void Term() override
    {
        say("cb Term");
        unstick();
    }
    void WillGetMutex() override { say("cb WillGetMutex"); }
    void DidGetMutex() override { say("cb DidGetMutex"); }
    void WillReleaseMutex() override
    {
        say("cb WillReleaseMutex");
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] { return !stuck_; });
    }
    void DidReleaseMutex() override { say("cb DidReleaseMutex"); }
    void unstick()
    {
        std::lock_guard<std::mutex> l(m_);
        stuck_ = false;
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool stuck_;
};

}  // namespace

int main()
{
    std::unique_ptr<CXJSwitcherLow> low;
    Handler* handler = nullptr;  // owned by low
    std::unique_ptr<CXJSwitcherHigh> high;
    std::unique_ptr<CXJMutex> mutex;
    std::unique_ptr<CXJEvent> event;
    CCrashProblemSolver crash;

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd, arg;
        in >> cmd >> arg;
        if (cmd == "pid") {
            say("pid " + std::to_string(getpid()));
        } else if (cmd == "names") {
            say("names " + XJNames::HandoverMutex() + " " + XJNames::HandoverEvent() + " " +
                XJNames::AcknowledgeEvent() + " " + XJNames::CrashMarkSegment() + " " + XJNames::CrashMarkGuard());
        } else if (cmd == "low-start") {
            if (!low)
                low = std::make_unique<CXJSwitcherLow>();
            handler = new Handler(arg == "stuck");
            low->Start(handler);
            say("ok");
        } else if (cmd == "unstick") {
            if (handler)
                handler->unstick();
            say("ok");
        } else if (cmd == "low-term") {
            if (low)
                low->TermThread();
            say("termed");
        } else if (cmd == "high-begin") {
            high = std::make_unique<CXJSwitcherHigh>();
            const auto start = std::chrono::steady_clock::now();
            const int r = high->Begin();
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            say("begin " + std::to_string(r) + " " + std::to_string(ms.count()));
        } else if (cmd == "high-end") {
            high.reset();
            say("ended");
        } else if (cmd == "mutex-hold") {
            mutex = std::make_unique<CXJMutex>();
            mutex->Create(arg.c_str());
            say("held " + std::to_string(mutex->WaitForSingleObject(kXJInfinite)));
        } else if (cmd == "mutex-release") {
            if (mutex)
                mutex->Release();
            say("released");
        } else if (cmd == "event-set") {
            int count = 0;
            in >> count;
            event = std::make_unique<CXJEvent>();
            const int created = event->Create(arg.c_str(), 0);
            for (int i = 0; i < count; ++i)
                event->Set();
            say("set " + std::to_string(created));
        } else if (cmd == "check") {
            CXJMutex handover;
            handover.Open(XJNames::HandoverMutex().c_str());
            crash.Check(&handover);
            say("done");
        } else if (cmd == "writemark") {
            crash.WriteMark();
            say("done");
        } else if (cmd == "deletemark") {
            crash.DeleteMark();
            say("done");
        } else if (cmd == "mark-churn") {
            say("churning");
            for (;;) {
                crash.WriteMark();
                crash.DeleteMark();
            }
        } else if (cmd == "check-waiting") {
            CXJMutex handover;
            handover.Open(XJNames::HandoverMutex().c_str());
            const int times = std::atoi(arg.c_str());
            for (int i = 0; i < times; ++i)
                crash.CheckWhileWaiting(&handover);
            CMutexImp* imp = handover.GetMutexImp();
            say("checked " + std::to_string(XJCrashMark::Count(imp ? imp->GetHandle() : nullptr)));
        } else if (cmd == "readmark") {
            int32_t id = 0;
            switch (XJCrashMark::Read(XJNames::CrashMarkSegment(), &id)) {
            case XJCrashMark::Recorded::kNone:
                say("mark none");
                break;
            case XJCrashMark::Recorded::kUnknown:
                say("mark unknown");
                break;
            case XJCrashMark::Recorded::kId:
                say("mark id " + std::to_string(id));
                break;
            }
        } else if (cmd == "folder") {
            say("folder " + XJFolder::Path());
        } else if (cmd == "exit") {
            break;
        } else {
            say("unknown " + cmd);
        }
    }
    return 0;
}
