/*
 * Setters fetch the current device through the owner and do nothing when there is none. Where the
 * device offers a memory interface, they send parameters through it, mostly after reading the
 * current value to avoid a needless write, and then update the device record. A type change also
 * queues a plug-in rebuild, which takePendingAurelX later hands out.
 */
#include "HWSetup.h"

#include "DeviceInfo.h"
#include "ItemTable.h"

namespace Ostrel {

uint16 GetOutputBusRevID(int32 mix)
{
    // The mask keeps the offset in 0..3, so mix 5 gives the id of mix 1.
    return uint16(FxRevBus1Level + (mix & 3));
}

int32 CHWSetup::GetReverbType()
{
    CkNetDevInfo* dev = owner ? owner->getZQDevice() : nullptr;
    return dev ? int32(dev->reverbType) : 0;
}

void CHWSetup::SetReverbType(int32 type, IHWSetupPage* controller)
{
    CkNetDevInfo* dev = owner ? owner->getZQDevice() : nullptr;
    if (!controller || !dev || int32(dev->reverbType) == type)
        return;
    SetReverbType2(type, dev, controller);
}

// The key picks only the page; the device is the owner's current one. Unlike the page overload, an
// unchanged type still reaches SetReverbType2 and can queue a rebuild.
void CHWSetup::SetReverbType(int32 type, uint64 key)
{
    if (!owner || !owner->hasSetupComponent())
        return;
    IHWSetupPage* controller = owner->getHardwareController(key);
    CkNetDevInfo* dev = owner->getZQDevice();
    if (!controller || !dev)
        return;
    SetReverbType2(type, dev, controller);
}

void CHWSetup::SetReverbType2(int32 type, CkNetDevInfo* device, IHWSetupPage* controller)
{
    if (!device)
        return;
    if (IZQMemAPI* mem = device->getMemAPI()) {
        uint32 current = 0;
        // A failed read counts as a difference, so the type is sent anyway.
        if (mem->GetPrm(FxRevType, 0, &current, 0) < 0 || int32(current) != type)
            mem->SetPrm(FxRevType, 0, uint32(type), 0, 0, true);
    }
    device->reverbType = uint32(type);
    // One rebuild waits at a time; it carries the editor state of the first.
    if (owner && owner->hasSetupComponent() && pending.empty() && controller)
        pending.push_back({controller->isEditorOpen(), controller->getKey()});
}

void CHWSetup::SetReverbTime(int32 time, uint64 /*key*/)
{
    CkNetDevInfo* dev = owner ? owner->getZQDevice() : nullptr;
    IZQMemAPI* mem = dev ? dev->getMemAPI() : nullptr;
    if (!mem)
        return;
    uint32 current = 0;
    mem->GetPrm(FxRevTime, 0, &current, 0);
    if (int32(current) == time)
        return;
    mem->SetPrm(FxRevTime, 0, uint32(time), 0, 0, true);
    dev->reverbParams[0] = uint32(time);
}

void CHWSetup::SetRevReturnLevel(int32 mix, int32 level, IHWSetupPage* controller)
{
    CkNetDevInfo* dev = owner ? owner->getZQDevice() : nullptr;
    // Checked before GetOutputBusRevID, whose mask would quietly turn mix 4 into mix 0, and before
    // mixSetup is indexed.
    if (!controller || !dev || mix < 0 || mix >= 4)
        return;
    const uint16 id = GetOutputBusRevID(mix);
    if (IZQMemAPI* mem = dev->getMemAPI()) {
        uint32 current = 0;
        if (mem->GetPrm(id, 0, &current, 0) >= 0 && int32(current) != level)
            mem->SetPrm(id, 0, uint32(level), 0, 0, true);
    }
    dev->mixSetup[mix].prmId = id;
    dev->mixSetup[mix].level = uint32(level);
}

void CHWSetup::SetRevSendOnOff(int32 mix, bool on)
{
    CkNetDevInfo* dev = owner ? owner->getZQDevice() : nullptr;
    if (!dev)
        return;
    IZQMemAPI* mem = dev->getMemAPI();
    const bool valid = mix >= 0 && mix < 4;
    if (on && mem && valid) {
        mem->SetPrm(PatchFxSend, 0, uint32(mix), 0, 0, true);
        dev->mixSetup[mix].isDest = 1;
    }
    // At most one mix stays the destination: switching on mix 2 clears 0, 1 and 3. Switching off
    // clears all four in the record and sends nothing.
    for (int32 m = 0; m < 4; ++m)
        if (!on || m != mix)
            dev->mixSetup[m].isDest = 0;
}

void CHWSetup::OnOffReverbButton(uint64 key, bool on)
{
    if (owner)
        owner->setPaneReverbButtons(key, on);
}

bool CHWSetup::takePendingAurelX(PendingAurelX& out)
{
    // When nothing waits, out is left untouched.
    if (pending.empty())
        return false;
    out = pending.front();
    pending.pop_front();
    return true;
}

} // namespace Ostrel
