// CProjectFile: one cache entry of the hardware settings per host project;
// captured from the device record, stored as the project attribute set
// "Z640", read back before activation and copied into the device record at
// a recall.
#pragma once

#include "HWSetupCash.h"

#include "stavio/StavioInterfaces.h"

#include <string>
#include <vector>

namespace Ostrel {

class CkNetDevInfo;

// What the project storage needs of the extension.
// [main thread] all methods.
class IProjectFileOwner {
public:
    virtual ~IProjectFileOwner() = default;
    virtual CkNetDevInfo* getZQDevice() = 0;
    virtual bool hasSetupComponent() = 0;
    // The window state: false (name empty, tab 0) when the window is closed.
    virtual bool GetHWSetupInfo(char8* /*name*/, size_t /*size*/, int32& /*tab*/) { return false; }
    virtual bool isReverbEditorOpen(uint64 /*key*/) { return false; }
    // The input-channel panes of the device, in the order of the pane list.
    virtual void captureInputBuses(CkNetDevInfo* /*device*/, std::vector<tagCustomPaneCash*>& /*out*/) {}
    // Whether the host still has an input port of that name.
    virtual bool FindPort(const char8* /*name*/) { return true; }
    // Whether the host's mixer has an input track of that name.
    virtual bool hasInputTrack(const char8* /*name*/) { return true; }
    // Said in the host's log.
    virtual void logLine(const std::string& /*line*/) {}
    // The range of a device item (the parameter memory's); false when it
    // cannot be known, so that no value of it is taken.
    virtual bool itemRange(uint16 /*id*/, int64& lo, int64& hi)
    {
        lo = -2147483647LL - 1;
        hi = 2147483647LL;
        return true;
    }
    // What a project value the device cannot take becomes: the device's
    // current value (device section) or the item's default (input bus).
    virtual int32 itemFallback(uint16 /*id*/, bool /*inputBus*/) { return 0; }
    // Shown to the user, in the host's alert.
    virtual void alertUser(const std::string& /*text*/) {}
};

// The name of mix m in the device record (8-bit); the page's name when the
// record holds none.
std::string mixBusNameOf(CkNetDevInfo* device, int32 m);

// Channel-strip values, morph table name and Focus Blend spots of strip s.
void SetMorphParams2Cash(CkNetDevInfo* device, int32 strip, tagCustomPaneCash& record);

// [main thread] all methods.
class CProjectFile {
public:
    CProjectFile(IProjectFileOwner* owner, IHostClasses* hostClasses);
    virtual ~CProjectFile();
    CProjectFile(const CProjectFile&) = delete;
    CProjectFile& operator=(const CProjectFile&) = delete;

    bool LoadHWSetupCash(IProject* project);
    bool RecallHWSetupCash(IProject* project, bool resetPortCheck);
    bool CheckChangedIOmode(IProject* project);
    void SaveHWSetupCash(IProject* project);
    void SetHWSetupCash(HWSetupCash& entry);
    void StoreHWSetupCash(IProject* project);
    void RemoveHWSetupCash(IProject* project);
    int32 SetParamsFromCash(CkNetDevInfo* device, const tagHWSetupDev* section);

    HWSetupCash* find(IProject* project) const;
    size_t countEntries() const;

private:
    // Whether the project's set was left as its file holds it (too large).
    bool keptAsRead(IProject* project) const;

    IProjectFileOwner* owner;
    IHostClasses* hostClasses;
    std::vector<HWSetupCash*> entries;
    std::vector<IProject*> keptSets;
};

} // namespace Ostrel
