// Receive thread: cuts the byte stream the port delivers into whole System
// Exclusive messages on the driver's thread and decodes them on its own.
#pragma once

#include "IntervalThread.h"
#include "MemAPI.h"
#include "ModelService.h"

#include <deque>
#include <vector>

class SysExTranslator;

// One whole message, F0 through F7.
struct MidiReceiveData {
    std::vector<unsigned char> bytes;
};

class MidiReceiveThread : public IntervalThread {
public:
    // Makes the decoder and starts the thread.
    MidiReceiveThread(IZQMemAPI* memory, IMeterObserver* meters, IStatusObserver* status);
    ~MidiReceiveThread() override;

    // [driver callback thread] One delivery. Untrusted: bytes outside a
    // message are dropped, a new F0 drops an unfinished message, and a
    // message longer than any the protocol has is dropped.
    void enqueue(const unsigned char* bytes, int len);
    bool isQueueEmpty();

protected:
    void run() override;
    // Every delivery wakes the thread: nothing is left for the interval.
    bool hasWork() override;

private:
    SysExTranslator* translator_;
    std::deque<MidiReceiveData*> queue_;
    // The message being collected, carried over between deliveries.
    MidiReceiveData* pending_ = nullptr;
};
