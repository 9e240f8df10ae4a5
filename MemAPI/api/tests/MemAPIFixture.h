// A created parameter memory whose model service is a recording fake.
#pragma once

#include "MemAPIImpl.h"
#include "MemObserverRecorder.h"
#include "RecordingModelLink.h"

#include <gtest/gtest.h>

#include <deque>

// The lambda holds its own share of the log and passes it to the link the memory creates. Test and
// link thus use one log, which stays valid even after the memory has gone.
inline IZQMemAPI* makeRecordedMemory(const std::shared_ptr<LinkLog>& log)
{
    return new MemAPI(nullptr, IID_IUnknown, false,
                      [log](IUnknown* outer) -> ModelLink* { return new RecordingModelLink(log, outer); });
}

class MemAPIFixture : public testing::Test {
protected:
    void SetUp() override
    {
        memory = makeRecordedMemory(log);
        ASSERT_EQ(S_OK, memory->Create());
    }
    void TearDown() override
    {
        if (memory) {
            // Release must reach 0, so a test may not keep a reference to the memory. The
            // recorders are checked after it, and each should be left with just the reference it
            // was created with.
            EXPECT_EQ(0u, memory->Release());
        }
        // The last Release gave back what registration held.
        for (const MemObserverRecorder& r : recorders)
            EXPECT_EQ(1, r.refs());
    }

    // A recorder registered for (id, channel); it outlives the memory.
    MemObserverRecorder& watch(uint16_t id, uint16_t ch)
    {
        // A deque keeps references to its elements valid when it grows at the end, so earlier
        // recorders stay registered and usable.
        recorders.emplace_back();
        EXPECT_EQ(S_OK, memory->RegisterObserver(id, ch, &recorders.back()));
        return recorders.back();
    }

    uint32_t get(uint16_t id, uint16_t ch, uint16_t element = 0)
    {
        // If GetPrm fails without writing, this odd value is returned and the caller's comparison
        // fails as well.
        uint32_t v = 0xDEADBEEF;
        EXPECT_EQ(S_OK, memory->GetPrm(id, ch, &v, element)) << "id " << id << " ch " << ch;
        return v;
    }
    HRESULT set(uint16_t id, uint16_t ch, uint32_t value, bool send = false, uint16_t flags = 0)
    {
        // By default nothing is sent, so preparing values does not by itself request a command.
        return memory->SetPrm(id, ch, value, 0, flags, send);
    }
    // Commands of one kind, in order.
    std::vector<LinkLog::Command> commands(IModelService::XJ_COMMAND cmd) const
    {
        std::vector<LinkLog::Command> out;
        for (const auto& c : log->commands())
            if (c.cmd == cmd)
                out.push_back(c);
        return out;
    }

    std::shared_ptr<LinkLog> log = std::make_shared<LinkLog>();
    std::deque<MemObserverRecorder> recorders;
    IZQMemAPI* memory = nullptr;
};
