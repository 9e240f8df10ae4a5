/*
 * Collects bytes from the driver's thread into messages and decodes them on its own thread.
 * enqueue builds pending_ and moves it to queue_ at F7; run takes messages off in order and passes
 * them to the translator. Both work under lock_.
 */
#include "MidiReceiveThread.h"

#include "SysExFormat.h"
#include "SysExTranslator.h"

MidiReceiveThread::MidiReceiveThread(IZQMemAPI* memory, IMeterObserver* meters, IStatusObserver* status)
    : IntervalThread(50, "Receive"), translator_(new SysExTranslator(memory, meters, status))
{
    start();
}

MidiReceiveThread::~MidiReceiveThread()
{
    // The thread must have ended before the queue and the translator it uses are freed.
    stop();
    for (MidiReceiveData* d : queue_)
        delete d;
    delete pending_;
    delete translator_;
}

void MidiReceiveThread::enqueue(const unsigned char* bytes, int len)
{
    if (!bytes || len <= 0 || isStop())
        return;
    bool complete = false;
    {
        MyLocker g(&lock_);
        for (int i = 0; i < len; ++i) {
            unsigned char b = bytes[i];
            if (b == SysEx::SOX) {
                if (!pending_)
                    pending_ = new MidiReceiveData;
                pending_->bytes.assign(1, b);
                continue;
            }
            if (!pending_)
                continue;  // between messages
            // Tested before the byte is added, so a message may be exactly kMaxMessageLength long,
            // F7 included. One byte more drops it, and the rest is skipped until the next F0.
            if (pending_->bytes.size() >= static_cast<size_t>(SysEx::kMaxMessageLength)) {
                delete pending_;
                pending_ = nullptr;
                continue;
            }
            pending_->bytes.push_back(b);
            if (b == SysEx::EOX) {
                queue_.push_back(pending_);
                pending_ = nullptr;
                complete = true;
            }
        }
    }
    // A message still coming in is nothing to do yet.
    if (complete)
        wake();
}

bool MidiReceiveThread::isQueueEmpty()
{
    MyLocker g(&lock_);
    return queue_.empty();
}

void MidiReceiveThread::run()
{
    while (!isStop()) {
        MidiReceiveData* d;
        {
            MyLocker g(&lock_);
            if (queue_.empty())
                return;
            d = queue_.front();
            queue_.pop_front();
        }
        // Decoded outside the lock, so that the driver's thread can deliver meanwhile. Messages
        // left when stopping begins are freed by the destructor, undecoded.
        translator_->read(d->bytes.data(), static_cast<int>(d->bytes.size()));
        delete d;
    }
}

bool MidiReceiveThread::hasWork()
{
    MyLocker g(&lock_);
    return !queue_.empty();
}
