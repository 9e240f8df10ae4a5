// The other program of the hand-over tests, as the DAW-host extension
// uses the device: it asks for the device, opens the port through the
// staged library the moment it has it, holds it, and gives it back.
//
//   handover_high_peer HOLD_MS
//
// Prints "begin R" (0: the device is ours), "open R" (the port's answer),
// then "closed" and "released" before it ends.
#include "DeviceSession.h"
#include "XJSwitcherHigh.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    const long holdMs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    devsim::StagedMemory library;
    if (!library.ok()) {
        std::printf("no library\n");
        return 2;
    }
    int result = 0;
    {
        CXJSwitcherHigh high;
        const int begin = high.Begin();
        std::printf("begin %d\n", begin);
        std::fflush(stdout);
        if (begin != 0)
            return 1;
        const HRESULT open = library.memory->OpenPort();
        std::printf("open %d\n", static_cast<int>(open));
        std::fflush(stdout);
        result = open < 0 ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        if (open >= 0)
            library.memory->ClosePort();
        std::printf("closed\n");
        std::fflush(stdout);
    }
    std::printf("released\n");
    std::fflush(stdout);
    return result;
}
