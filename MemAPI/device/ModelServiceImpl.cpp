#include "ModelServiceImpl.h"

#include "AsyncManager.h"
#include "CmdSendThread.h"
#include "LibraryObservers.h"

#include <algorithm>

HRESULT MeterObserver::Update(const unsigned int* values, unsigned int count)
{
    if (!owner_)
        return E_FAIL;
    owner_->broadcastMeter(values, count);
    return S_OK;
}

HRESULT StatusObserver::Notify(STATUS_TYPE type, const void* data, unsigned int length)
{
    if (!owner_)
        return E_FAIL;
    owner_->broadcastStatus(type, data, length);
    return S_OK;
}

ModelService::ModelService(IUnknown* outer, const Y_GUID& factoryId, bool registerFactory) : outer_(outer)
{
    if (registerFactory) {
        factoryId_ = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, factoryId.toCFUUIDBytes());
        CFPlugInAddInstanceForFactory(factoryId_);
    }
    meterObserver_.attach(new MeterObserver(this));
    statusObserver_.attach(new StatusObserver(this));
    if (outer_) {
        // A plain pointer: the outer object owns this one.
        void* memory = nullptr;
        if (outer_->QueryInterface(IID_IZQMemAPI.toCFUUIDBytes(), &memory) == S_OK && memory) {
            memory_ = static_cast<IZQMemAPI*>(memory);
            memory_->Release();
            dumpWatch_ = dynamic_cast<DumpRequestWatch*>(memory_);
        }
    }
    manager_ = new CAsyncManager(memory_, meterObserver_.get(), statusObserver_.get());
}

ModelService::~ModelService()
{
    // What is queued goes to the port while it is still there; a loss
    // found meanwhile is nobody's concern any more.
    if (sendThread_) {
        sendThread_->setLossListener(nullptr);
        sendThread_->setAsyncPort(nullptr);
    }
    delete sendThread_;
    sendThread_ = nullptr;
    delete manager_;     // port and device closed, receive thread ended
    manager_ = nullptr;
}

HRESULT ModelService::QueryInterface(REFIID iid, LPVOID* out)
{
    if (outer_)
        return outer_->QueryInterface(iid, out);
    return NonDelegatingQueryInterface(iid, out);
}

ULONG ModelService::AddRef()
{
    if (outer_)
        return outer_->AddRef();
    return NonDelegatingAddRef();
}

ULONG ModelService::Release()
{
    if (outer_)
        return outer_->Release();
    return NonDelegatingRelease();
}

HRESULT ModelService::NonDelegatingQueryInterface(REFIID iid, LPVOID* out)
{
    if (!out)
        return E_POINTER;
    Y_GUID id(iid);
    if (id == IID_IUnknown || id == IID_IModelService) {
        *out = static_cast<IModelService*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG ModelService::NonDelegatingAddRef() { return static_cast<ULONG>(InterlockedIncrement(&refCount_)); }

ULONG ModelService::NonDelegatingRelease()
{
    int32_t n = InterlockedDecrement(&refCount_);
    if (n == 0) {
        CFUUIDRef factory = factoryId_;
        factoryId_ = nullptr;
        delete this;
        if (factory) {
            CFPlugInRemoveInstanceForFactory(factory);
            CFRelease(factory);
        }
    }
    return static_cast<ULONG>(n < 0 ? 0 : n);
}

HRESULT ModelService::RequestMeter(IMeterObserver* observer)
{
    MyLocker g(&lock_);
    meterObservers_.push_back(observer);
    return S_OK;
}

HRESULT ModelService::CancelMeter(IMeterObserver* observer)
{
    MyLocker g(&lock_);
    meterObservers_.erase(std::remove(meterObservers_.begin(), meterObservers_.end(), observer),
                          meterObservers_.end());
    return S_OK;
}

HRESULT ModelService::StopMeter()
{
    if (!sendThread_)
        return E_FAIL;
    return sendThread_->sendCmdSync(XJ_STOP_METER, nullptr, 0) ? S_OK : E_FAIL;
}

HRESULT ModelService::StartMeter() { return SendCommand(XJ_START_METER, nullptr, 0); }

HRESULT ModelService::SendCommand(XJ_COMMAND cmd, const void* data, unsigned int size)
{
    if (cmd == XJ_MONITOR_MATRIX_MODE)
        return SendCommandSync(cmd, data, size);
    return SendCommand2(cmd, data, size, false);
}

HRESULT ModelService::SendCommand2(XJ_COMMAND cmd, const void* data, unsigned int size, bool more)
{
    // Counted before it is queued: a write queued after the request must
    // find it open.
    DumpRequestWatch* watch = cmd == XJ_REQUEST_ALL || cmd == XJ_REQUEST_SCENE ? dumpWatch_ : nullptr;
    if (watch)
        watch->dumpRequested();
    if (cmd == XJ_REQUEST_VERSION)
        versionAsked_ = true;
    if (!sendThread_ || !sendThread_->enqueue(cmd, data, static_cast<int>(size), more)) {
        if (watch)
            watch->dumpRequestFailed();
        return E_FAIL;
    }
    if (cmd == XJ_STORE && memory_)
        memory_->ClearDirty();
    return S_OK;
}

HRESULT ModelService::SendCommandSync(XJ_COMMAND cmd, const void* data, unsigned int size) const
{
    if (!sendThread_)
        return E_FAIL;
    return sendThread_->sendCmdSync(cmd, data, static_cast<int>(size)) ? S_OK : E_FAIL;
}

HRESULT ModelService::RegisterStatusObserver(IStatusObserver* observer)
{
    MyLocker g(&lock_);
    statusObservers_.push_back(observer);
    return S_OK;
}

HRESULT ModelService::UnregisterStatusObserver(IStatusObserver* observer)
{
    MyLocker g(&lock_);
    statusObservers_.erase(std::remove(statusObservers_.begin(), statusObservers_.end(), observer),
                           statusObservers_.end());
    return S_OK;
}

HRESULT ModelService::OpenPort()
{
    if (!manager_)
        return E_FAIL;
    // Nothing may be written to the old port while it is being released.
    portOpen_ = false;
    if (sendThread_)
        sendThread_->setAsyncPort(nullptr);
    bool busy = false;
    if (!manager_->openDevPort(&busy))
        return busy ? kUsbPortBusy : E_FAIL;
    lossTold_ = false;
    versionAsked_ = false;
    portOpen_ = true;
    if (!sendThread_) {
        sendThread_ = new CmdSendThread(manager_->port());
        sendThread_->setLossListener([this] { writesLost(); });
    } else {
        sendThread_->setAsyncPort(manager_->port());
    }
    return S_OK;
}

HRESULT ModelService::ClosePort()
{
    if (!manager_)
        return E_FAIL;
    portOpen_ = false;
    if (sendThread_) {
        // What was queued goes to the port first, and each write out is
        // seen to its end: completed, given up on as hung, or lost with a
        // device that went away. A write lost meanwhile is told here, as
        // the port's end may come before the output thread tells it; also
        // for a device that is gone, whose values are read when a port
        // opens on it again.
        sendThread_->setAsyncPort(nullptr, [this] { return manager_->isExistDevice(); });
        if (sendThread_->lostThrough() > covered_ && !lossTold_.exchange(true))
            broadcastStatus(IStatusObserver::STATUS_WRITE_FAILED, nullptr, ++lossesTold_);
    }
    manager_->releaseDevPort();
    if (dumpWatch_)
        dumpWatch_->dumpRequestsDropped();
    lossTold_ = false;
    versionAsked_ = false;
    return S_OK;
}

void ModelService::deviceDumpApplied()
{
    // Told only when an episode of lost writes was told before the dump
    // landed: the others' values are no answer to a loss.
    if (lossesAtLanding_ == lossesShown_)
        return;
    lossesShown_ = lossesAtLanding_;
    broadcastStatus(IStatusObserver::STATUS_READ_BACK, nullptr, lossesShown_);
}

void ModelService::writesLost()
{
    // A device that went away is told by its own status first; what it
    // lost is told as its port closes (ClosePort), and nothing is asked of
    // it meanwhile.
    if (!manager_ || !sendThread_ || !portOpen_ || !manager_->isExistDevice())
        return;
    // The lost bytes may have held a request: its answer will not come.
    if (dumpWatch_)
        dumpWatch_->dumpRequestsDropped();
    if (sendThread_->lostThrough() > covered_ && !lossTold_.exchange(true))
        broadcastStatus(IStatusObserver::STATUS_WRITE_FAILED, nullptr, ++lossesTold_);
    // The answer shows the device after every write handed over so far.
    asking_ = sendThread_->handedWrites();
    // What the device holds, for the memory and all who show it. Written
    // after what the failure dropped; if it is lost too, this comes again.
    if (dumpWatch_)
        dumpWatch_->dumpRequested();
    if (!sendThread_->post(XJ_REQUEST_ALL, nullptr, 0) && dumpWatch_)
        dumpWatch_->dumpRequestFailed();
    // A version report still to come may have been asked for in the lost
    // bytes; clients take it as the mark that the device's data is in.
    if (versionAsked_)
        sendThread_->post(XJ_REQUEST_VERSION, nullptr, 0);
}

HRESULT ModelService::GetSampleRate(unsigned int* rate)
{
    if (!rate)
        return E_POINTER;
    return manager_ && manager_->getSampleRate(rate) ? S_OK : E_FAIL;
}

HRESULT ModelService::IsExistDevice()
{
    if (!manager_)
        return E_FAIL;
    return manager_->isExistDevice() ? 0 : 1;
}

void ModelService::resetDev()
{
    if (manager_)
        manager_->resetDev();
}

template <class O, class F>
void ModelService::broadcast(const std::vector<O*>& live, F call)
{
    MyLocker g(&lock_);
    // A snapshot, so a callback may change the list; one that was removed
    // meanwhile is not called any more.
    const std::vector<O*> snapshot(live);
    for (size_t i = 0; i < snapshot.size(); ++i) {
        O* o = snapshot[i];
        if (std::find(live.begin(), live.end(), o) != live.end())
            call(o);
    }
}

void ModelService::broadcastMeter(const unsigned int* values, unsigned int count)
{
    broadcast(meterObservers_, [&](IMeterObserver* o) { o->Update(values, count); });
}

void ModelService::broadcastStatus(IStatusObserver::STATUS_TYPE type, const void* data, unsigned int length)
{
    if (type == IStatusObserver::STATUS_DEVICE_PRESENT && length == 0 && dumpWatch_)
        dumpWatch_->dumpRequestsDropped();
    if (type == IStatusObserver::STATUS_VERSION)
        versionAsked_ = false;
    broadcast(statusObservers_, [&](IStatusObserver* o) { o->Notify(type, data, length); });
}
