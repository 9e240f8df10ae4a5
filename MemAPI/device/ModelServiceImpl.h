// ModelService: the library's device service (IModelService), a part of the
// parameter-memory object aggregated into it: its IUnknown operations are
// the outer object's, while the outer object holds the part itself through
// the non-delegating ones, so neither keeps the other alive.
#pragma once

#include "MemAPI.h"
#include "ModelService.h"
#include "MyLock.h"
#include "TCOMPtr.h"

#include <atomic>
#include <vector>

class CAsyncManager;
class CmdSendThread;
class MeterObserver;
class StatusObserver;

// What the model service tells the memory it belongs to about the dumps it
// asks the device for, so that the memory can keep the writes it sends
// while an answer is on its way. The memory object implements it; the
// service finds it on its outer object.
class DumpRequestWatch {
public:
    // [client thread] Before a scene or all-data request is queued.
    virtual void dumpRequested() = 0;
    // [client thread] That request could not be queued.
    virtual void dumpRequestFailed() = 0;
    // [any thread, no lock taken] The port closed or the device went away:
    // no request still open will be answered.
    virtual void dumpRequestsDropped() = 0;
    // [receive thread] A scene (`all` false) or all-data dump the device
    // sent: recalled into memory as its answer. A client's recall with
    // SEND_NONE is no answer of the device.
    virtual HRESULT recallDeviceDump(const uint8_t* data, uint32_t size, bool all) = 0;

protected:
    ~DumpRequestWatch() = default;
};

class ModelService : public IModelService {
public:
    // The parameter-memory object makes it with itself as outer, the
    // IUnknown id and no registration; the new object's one reference is the
    // outer object's, given back with NonDelegatingRelease. Loads the driver
    // plug-in and starts the receive thread.
    ModelService(IUnknown* outer, const Y_GUID& factoryId, bool registerFactory);

    // IUnknown: the outer object's when aggregated.
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT RequestMeter(IMeterObserver* observer) override;
    HRESULT CancelMeter(IMeterObserver* observer) override;
    HRESULT StopMeter() override;
    HRESULT StartMeter() override;
    HRESULT SendCommand(XJ_COMMAND cmd, const void* data, unsigned int size) override;
    HRESULT RegisterStatusObserver(IStatusObserver* observer) override;
    HRESULT UnregisterStatusObserver(IStatusObserver* observer) override;
    HRESULT OpenPort() override;
    HRESULT ClosePort() override;
    HRESULT GetSampleRate(unsigned int* rate) override;
    HRESULT IsExistDevice() override;

    virtual ~ModelService();

    // `more`: hold the output back until a later call without it.
    virtual HRESULT SendCommand2(XJ_COMMAND cmd, const void* data, unsigned int size, bool more);

    // The part's own answers: IUnknown and IModelService (adding a reference
    // through AddRef, so the outer object's when aggregated).
    HRESULT NonDelegatingQueryInterface(REFIID iid, LPVOID* out);
    ULONG NonDelegatingAddRef();
    ULONG NonDelegatingRelease();

    // Written at once on the caller's thread after the queue has drained.
    HRESULT SendCommandSync(XJ_COMMAND cmd, const void* data, unsigned int size) const;
    // A digital-mode change reported by the device resets it.
    void resetDev();

    // [receive thread / driver callback threads] Calls every registered
    // observer, in registration order, with the lock held. An observer may
    // register or unregister observers from its callback.
    void broadcastMeter(const unsigned int* values, unsigned int count);
    void broadcastStatus(IStatusObserver::STATUS_TYPE type, const void* data, unsigned int length);

    // [output thread, no lock held] Output to the device was lost: the
    // device's values are asked for (and its version report, when one asked
    // for has not come), and the observers told once for an
    // episode of lost writes: until a dump from the device has landed, and
    // not again for a write handed to the port before that dump's request
    // (the dump already shows the device without it).
    void writesLost();
    // [receive thread] A dump from the device was recalled into the memory.
    void deviceDumpLanded()
    {
        lossesAtLanding_ = lossesTold_.load();
        covered_ = asking_.load();
        lossTold_ = false;
    }
    // [receive thread] ... and its values told to the memory's observers:
    // STATUS_READ_BACK, when an episode of lost writes was told before.
    void deviceDumpApplied();

private:
    template <class O, class F>
    void broadcast(const std::vector<O*>& live, F call);

    volatile int32_t refCount_ = 1;
    IUnknown* outer_;
    CFUUIDRef factoryId_ = nullptr;
    IZQMemAPI* memory_ = nullptr;  // the outer object; no reference (it owns this)
    DumpRequestWatch* dumpWatch_ = nullptr;  // the same object, when it watches dumps
    CAsyncManager* manager_ = nullptr;
    CmdSendThread* sendThread_ = nullptr;
    // Released after the device manager, whose threads report through them.
    TCOMPtr<MeterObserver> meterObserver_;
    TCOMPtr<StatusObserver> statusObserver_;
    std::vector<IMeterObserver*> meterObservers_;
    std::vector<IStatusObserver*> statusObservers_;
    MyLock lock_;
    std::atomic<bool> lossTold_{false};
    // Between a successful OpenPort and the next ClosePort or OpenPort: a
    // loss found while a port closes is told by ClosePort.
    std::atomic<bool> portOpen_{false};
    // A version report was asked for and has not come yet.
    std::atomic<bool> versionAsked_{false};
    // Writes handed to the port (see OutThread::handedWrites) when the
    // last read-back was asked for, and when the one that landed last was.
    std::atomic<uint64_t> asking_{0};
    std::atomic<uint64_t> covered_{0};
    // Episodes of lost writes told; the count when the last dump landed,
    // and the one the last STATUS_READ_BACK carried [receive thread].
    std::atomic<uint32_t> lossesTold_{0};
    uint32_t lossesAtLanding_ = 0;
    uint32_t lossesShown_ = 0;
};
