// CHWSetup: changes the interface's reverb (type, time, return levels, send
// destination) and keeps the device record in step, so that the project
// capture sees what the interface has.
#pragma once

#include "ExtensionParts.h"

#include <deque>

namespace Ostrel {

class CkNetDevInfo;

// A hardware-setup page as CHWSetup sees it.
// [main thread] all methods.
class IHWSetupPage : public IRedrawMatrixTarget {
public:
    virtual uint64 getKey() const = 0;
    virtual bool isEditorOpen() const = 0;
};

// What CHWSetup needs of the extension.
// [main thread] all methods.
class IHWSetupOwner {
public:
    virtual ~IHWSetupOwner() = default;
    virtual CkNetDevInfo* getZQDevice() = 0;
    virtual bool hasSetupComponent() = 0;
    // The page of the device with key, or null.
    virtual IHWSetupPage* getHardwareController(uint64 key) = 0;
    // The reverb buttons of the device's input-channel panes.
    virtual void setPaneReverbButtons(uint64 /*key*/, bool /*on*/) {}
};

// A reverb plug-in rebuild the idle loop works off.
struct PendingAurelX {
    bool editorWasOpen;
    uint64 key;
};

// Return-level parameter of mix 0..3.
uint16 GetOutputBusRevID(int32 mix);

// [main thread] all methods.
class CHWSetup {
public:
    explicit CHWSetup(IHWSetupOwner* owner) : owner(owner) {}
    virtual ~CHWSetup() = default;

    int32 GetReverbType();
    void SetReverbType(int32 type, IHWSetupPage* controller);
    void SetReverbType(int32 type, uint64 key);
    void SetReverbType2(int32 type, CkNetDevInfo* device, IHWSetupPage* controller);
    void SetReverbTime(int32 time, uint64 key);
    void SetRevReturnLevel(int32 mix, int32 level, IHWSetupPage* controller);
    void SetRevSendOnOff(int32 mix, bool on);
    void OnOffReverbButton(uint64 key, bool on);

    // Oldest first; false when none is waiting.
    bool takePendingAurelX(PendingAurelX& out);
    size_t pendingAurelXCount() const { return pending.size(); }
    void clearPendingAurelX() { pending.clear(); }

private:
    IHWSetupOwner* owner;
    std::deque<PendingAurelX> pending;
};

} // namespace Ostrel
