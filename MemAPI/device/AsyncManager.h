// Access to the interface through the driver's USB bulk plug-in: loads the
// plug-in, finds the interface among the driver's devices, opens its bulk
// port and releases it.
#pragma once

#include "CFPlugIn.h"
#include "MemAPI.h"
#include "ModelService.h"
#include "MyLock.h"
#include "UsbBulk.h"

class UsbBulkObserver;
class UsbBulkDevObserver;
class UsbBulkPortObserver;

class CAsyncManager {
public:
    // Makes the observers (the port observer starts the receive thread) and
    // loads the plug-in. Without the plug-in the manager lists no device
    // and opens nothing.
    CAsyncManager(IZQMemAPI* memory, IMeterObserver* meters, IStatusObserver* status);
    ~CAsyncManager();
    CAsyncManager(const CAsyncManager&) = delete;
    CAsyncManager& operator=(const CAsyncManager&) = delete;

    // [client thread; never concurrently with releaseDevPort] Opens the
    // first listed interface whose bulk port opens; true when a port is open.
    // *busy (when given): none opened, and a port was refused because
    // another client holds it.
    bool openDevPort(bool* busy = nullptr);
    void releaseDevPort();
    // [any thread, driver callbacks included]
    bool isExistDevice() const;
    bool getSampleRate(unsigned int* rate) const;
    void resetDev();

    // The open port (one reference held by the manager), null when closed.
    IUsbBulkPort* port() const { return port_; }

    // Loads the plug-in from the kernel-extensions folder; the folder
    // lookup's result (0 found).
    int GetPlugInRef(CFPlugInRef* plugin);

private:
    // The open device with one more reference for the caller, or null.
    IUsbBulkDev* retainDevice() const;

    IUsbBulk* bulk_ = nullptr;
    IUsbBulkDev* device_ = nullptr;
    IUsbBulkPort* port_ = nullptr;
    UsbBulkPortObserver* portObserver_ = nullptr;
    UsbBulkDevObserver* devObserver_ = nullptr;
    UsbBulkObserver* bulkObserver_ = nullptr;
    CFPlugInRef plugin_ = nullptr;
    // Driver callbacks read the device while the client may close it.
    mutable MyLock deviceLock_;
};
