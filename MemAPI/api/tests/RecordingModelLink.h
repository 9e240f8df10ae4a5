// A model service stand-in that records every command the parameter memory
// gives it, for tests that look at what would go to the device.
#pragma once

#include "MemAPI.h"
#include "ModelLink.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// Held by shared_ptr on both sides, so a test can still read it after the link is gone. The mutex
// guards log and resetCount; OpenPort reads openResult without it, so set that before other
// threads run.
struct LinkLog {
    struct Command {
        IModelService::XJ_COMMAND cmd;
        // Stays zeroed for the other commands, whose bytes go into data instead.
        IModelService::PRM_INFO record;  // commands 0, 14, 15
        std::vector<uint8_t> data;       // commands 2, 7
        bool more;
        bool sync;
    };

    // Returns a copy taken under the lock. An element of the result must be copied, or the whole
    // vector kept, because the temporary dies with the expression.
    std::vector<Command> commands() const
    {
        std::lock_guard<std::mutex> g(m);
        return log;
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(m);
        log.clear();
    }
    int resets() const
    {
        std::lock_guard<std::mutex> g(m);
        return resetCount;
    }

    mutable std::mutex m;
    std::vector<Command> log;
    int resetCount = 0;
    HRESULT openResult = S_OK;
};

class RecordingModelLink : public ModelLink {
public:
    // Like the library's service, it clears the memory's dirty flag when a
    // store command is queued.
    RecordingModelLink(std::shared_ptr<LinkLog> log, IUnknown* outer) : log_(std::move(log)), outer_(outer) {}

    HRESULT SendCommand(IModelService::XJ_COMMAND cmd, const void* data, unsigned int size) override
    {
        return record(cmd, data, size, false, false);
    }
    HRESULT SendCommand2(IModelService::XJ_COMMAND cmd, const void* data, unsigned int size, bool more) override
    {
        return record(cmd, data, size, more, false);
    }
    HRESULT SendCommandSync(IModelService::XJ_COMMAND cmd, const void* data, unsigned int size) override
    {
        return record(cmd, data, size, false, true);
    }
    HRESULT OpenPort() override { return log_->openResult; }
    HRESULT ClosePort() override { return S_OK; }
    void resetDev() override
    {
        // Counted apart from the commands, so a reset never changes what commands() returns.
        std::lock_guard<std::mutex> g(log_->m);
        ++log_->resetCount;
    }
    HRESULT QueryInterface(REFIID, LPVOID* out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }

private:
    HRESULT record(IModelService::XJ_COMMAND cmd, const void* data, unsigned int size, bool more, bool sync)
    {
        LinkLog::Command c{};
        c.cmd = cmd;
        c.more = more;
        c.sync = sync;
        const bool hasRecord = cmd == IModelService::XJ_SET_PRM || cmd == IModelService::XJ_FX_ASSIGN ||
                               cmd == IModelService::XJ_FX_RESET;
        // These three commands copy a whole PRM_INFO without looking at size, so the caller must
        // pass a complete record.
        if (hasRecord && data)
            std::memcpy(&c.record, data, sizeof c.record);
        else if (data)
            c.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        {
            // The lock covers only the push. It is released before the store branch calls into the
            // memory, so no call leaves here with the log locked.
            std::lock_guard<std::mutex> g(log_->m);
            log_->log.push_back(c);
        }
        if (cmd == IModelService::XJ_STORE) {
            void* p = nullptr;
            // QueryInterface hands out a reference, which the Release below gives back. ClearDirty
            // has run by the time the store command returns.
            if (outer_->QueryInterface(IID_IZQMemAPI.toCFUUIDBytes(), &p) == S_OK) {
                static_cast<IZQMemAPI*>(p)->ClearDirty();
                static_cast<IZQMemAPI*>(p)->Release();
            }
        }
        return S_OK;
    }

    std::shared_ptr<LinkLog> log_;
    // Kept without AddRef, so the object behind it must outlive this link.
    IUnknown* outer_;
};
