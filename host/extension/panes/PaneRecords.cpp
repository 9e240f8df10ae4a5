/*
 * Carries pane values between the pane controllers and a device's parameter memory, in both
 * directions. A user's change is written to the memory by tag; a device value is matched by
 * parameter id and channel to a record, translated to a tag and handed to that record's
 * controller. The block number in the record links the two: the drive and morph parameters are
 * addressed by block, not by input channel. It therefore has to be refreshed from the insert patch
 * before those values can find their pane, and observers on the old block are removed before the
 * number changes.
 */
#include "PaneRecords.h"

#include "DeviceInfo.h"
#include "HostMixer.h"
#include "Observers.h"

#include "ItemTable.h"
#include "MemAPITypes.h"

namespace Ostrel {

namespace {

IZQMemAPI* memOf(const CCustomPanData* rec)
{
    return rec && rec->device ? rec->device->getMemAPI() : nullptr;
}

// A null memory and a failed GetPrm both return false, so callers can chain reads without checking
// the memory first.
bool read(IZQMemAPI* mem, uint16 id, uint16 channel, uint32& value)
{
    value = 0;
    return mem && mem->GetPrm(id, channel, &value, 0) == 0;
}

// A failed read does not stop the write: only a value known to be equal is skipped. The memory
// must not be null, since the write uses it unchecked.
void writeIfDiffers(IZQMemAPI* mem, uint16 id, uint16 channel, uint32 value)
{
    uint32 current = 0;
    if (read(mem, id, channel, current) && current == value)
        return;
    mem->SetPrm(id, channel, value, 0, 0, true);
}

} // namespace

// The list is held by reference, so records added or removed by its owner are seen at once, and
// the list must outlive this object.
PaneValues::PaneValues(std::vector<CCustomPanData*>& records, ChannelList inputChannels)
    : records(records), inputChannels(std::move(inputChannels))
{
}

void PaneValues::changePortNoToChannelNo(const CCustomPanData* rec, uint32 triple[3])
{
    // The order is count, first, second. A missing record gives a count of 0, so a loop bounded by
    // the count does nothing.
    triple[0] = rec ? rec->portCount : 0;
    triple[1] = rec ? rec->firstChannel : 0;
    triple[2] = rec ? rec->secondChannel : 0;
}

int32 PaneValues::getInsertPointPosition(const CCustomPanData* rec)
{
    IZQMemAPI* mem = memOf(rec);
    uint32 v = 0;
    // A patch parameter holds the block number, 0 for none. The pre point is asked first and wins
    // if both are set; a failed read counts as not set.
    if (read(mem, ChFxInsPrePatch, uint16(rec ? rec->firstChannel : 0), v) && v != 0)
        return 1;
    if (read(mem, ChFxInsPostPatch, uint16(rec ? rec->firstChannel : 0), v) && v != 0)
        return 2;
    return 0;
}

bool PaneValues::checkInsertEffect(const CCustomPanData* rec)
{
    IZQMemAPI* mem = memOf(rec);
    if (!mem)
        return false;
    const HRESULT r = mem->ChkFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, uint16(rec->firstChannel));
    return r != 1 && r != 256;
}

int32 PaneValues::testConditionPane(const CCustomPanData* rec, int32 tag)
{
    if (!rec || tag < kTagInsertMode || tag > kTagPhantomPower)
        return 1;
    switch (tag) {
    case kTagInsertMode:
    case kTagReverbSend:
    case kTagPagePhones:
    case kTagPageReverb:
        return 0;
    case kTagPhaseInvert:
    case kTagHighPassFilter:
    case kTagPhantomPower:
        return rec->firstChannel <= 7 ? 0 : 1;  // analog inputs only
    default:
        return 1;
    }
}

IZQMemAPI* PaneValues::GetFxBlockID(const CCustomPanData* rec, uint16* channel)
{
    if (channel)
        *channel = 0;
    if (!rec)
        return nullptr;
    // Block numbers start at 1 and parameter channels at 0: block 3 gives channel 2.
    if (channel)
        *channel = uint16(rec->fxBlock - 1);  // 65535 without block
    return memOf(rec);
}

bool PaneValues::inUse(const CCustomPanData* rec, const std::vector<IDevice*>& inputs) const
{
    return rec && rec->channel && HostMixer::IsUseBus(rec->channel, inputs);
}

void PaneValues::SetCustomPaneValueToMemAPI(CCustomPanData* rec, int32 tag, uint32 value)
{
    IZQMemAPI* mem = memOf(rec);
    if (!mem)
        return;
    const uint16 first = uint16(rec->firstChannel);
    switch (tag) {
    case kTagInsertMode:
        if (value != 0) {
            mem->SetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, first, value == 1 ? SMD_FX_INSERT_POST : SMD_FX_INSERT_PRE);
            // The patch is read back to learn which block the channel was given; that also moves
            // the observers to it.
            refreshFX(value == 1 ? ChFxInsPostPatch : ChFxInsPrePatch, rec);
        } else if (rec->fxBlock != 0) {
            mem->ResetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, first);
            // Has to run while the block number is still in the record, as it names the channel
            // the observers are removed from.
            regstFXController(false, rec);
            rec->fxBlock = 0;
        }
        break;
    case kTagPhaseInvert:
    case kTagHighPassFilter: {
        const uint16 id = tag == kTagPhaseInvert ? ChPhaseOnf : ChHpfOnf;
        writeIfDiffers(mem, id, first, value);
        if (rec->portCount == 2)
            writeIfDiffers(mem, id, uint16(rec->secondChannel), value);
        break;
    }
    case kTagDriveAmount: {
        if (rec->fxBlock == 0)
            break;
        uint32 current = 0;
        read(mem, FxCompDrive, uint16(rec->fxBlock - 1), current);
        // From 10, a request for 12 writes 11 and one for 8 writes 9; a request for 13 is written
        // as it is.
        uint32 result = value;
        // A jump of exactly two steps lands one step short (the knob's rounding).
        if ((current > value ? current - value : value - current) == 2)
            result = current > value ? value + 1 : value - 1;
        if (result != current)
            mem->SetPrm(FxCompDrive, uint16(rec->fxBlock - 1), result, 0, 0, true);
        break;
    }
    case kTagMorphFactor:
        if (rec->fxBlock != 0)
            writeIfDiffers(mem, FxMorphValue, uint16(rec->fxBlock - 1), value);
        break;
    case kTagReverbSend:
        writeIfDiffers(mem, ChSendFxBusLevel, first, value);
        break;
    default:
        break;
    }
}

void PaneValues::SetPhantomZQ640(uint32 pair, uint32 value)
{
    const std::vector<IDevice*> inputs = inputChannels ? inputChannels() : std::vector<IDevice*>();
    int32 matches = 0;
    for (CCustomPanData* rec : records) {
        if (!inUse(rec, inputs) || !rec->device)
            continue;
        uint32 triple[3];
        changePortNoToChannelNo(rec, triple);
        bool hit = false;
        // Channels are counted, not panes: for pair 1, one stereo record on channels 2 and 3 gives
        // two matches and ends the search, as do two mono records on 2 and 3.
        for (uint32 k = 0; k < triple[0] && k < 2; ++k)
            if (triple[1 + k] == 2 * pair || triple[1 + k] == 2 * pair + 1) {
                hit = true;
                ++matches;
            }
        // One pane hears it once, even when both its channels are on the pair.
        if (hit && rec->controller)
            rec->controller->SetMemAPIToCustomPane(kTagPhantomPower, value);
        if (matches >= 2)
            return;
    }
}

void PaneValues::SetMemAPIToCustomPane(uint16 id, uint16 channel, uint32 value)
{
    // Here the channel is the number of an input pair, 0 to 3, covering device channels 0 to 7.
    if (id == HaP48VOnf) {
        if (channel < 4)
            SetPhantomZQ640(channel, value);
        return;
    }
    const std::vector<IDevice*> inputs = inputChannels ? inputChannels() : std::vector<IDevice*>();
    for (CCustomPanData* rec : records) {
        if (!inUse(rec, inputs) || !rec->controller || !rec->device)
            continue;
        const uint32 first = rec->firstChannel;
        // A stereo pane sets its two inputs as one: when they differ (a
        // write to one of them was lost), the second takes the first's
        // value, which the pane shows.
        if ((id == ChPhaseOnf || id == ChHpfOnf) && rec->portCount == 2 &&
            (channel == first || channel == rec->secondChannel)) {
            IZQMemAPI* mem = memOf(rec);
            uint32 left = 0;
            if (read(mem, id, uint16(first), left))
                writeIfDiffers(mem, id, uint16(rec->secondChannel), left);
            // The pane follows the first channel, so a report for the second ends once the two
            // agree.
            if (channel != first)
                return;
        }
        // The reported value is not used: refreshFX reads the patch itself.
        if ((id == ChFxInsPostPatch || id == ChFxInsPrePatch) && channel == first) {
            refreshFX(id, rec);
            return;
        }
        // Tags start at 2000, so 0 can stand for no match and the search goes on with the next
        // record.
        int32 tag = 0;
        if (id == ChSendFxBusLevel && channel == first)
            tag = kTagReverbSend;
        else if (id == FxCompDrive && rec->fxBlock != 0 && channel == rec->fxBlock - 1)
            tag = kTagDriveAmount;
        else if (id == FxMorphValue && rec->fxBlock != 0 && channel == rec->fxBlock - 1)
            tag = kTagMorphFactor;
        else if (id == ChHpfOnf && channel == first)
            tag = kTagHighPassFilter;
        else if (id == ChPhaseOnf && channel == first)
            tag = kTagPhaseInvert;
        if (tag) {
            rec->controller->SetMemAPIToCustomPane(tag, value);
            return;
        }
    }
}

void PaneValues::SetCashToCustomPane(CCustomPanData* rec, uint16 id, uint16 channel)
{
    uint32 value = 0;
    if (read(memOf(rec), id, channel, value))
        SetMemAPIToCustomPane(id, channel, value);
}

void PaneValues::refreshFX(uint16 patchId, CCustomPanData* rec)
{
    uint32 block = 0;
    if (!read(memOf(rec), patchId, uint16(rec->firstChannel), block))
        return;
    // The point the channel left reads 0 while its strip sits on the other
    // one: the block stays known, or the strip is never given back.
    if (block == 0) {
        const uint16 other = patchId == ChFxInsPostPatch ? ChFxInsPrePatch : ChFxInsPostPatch;
        if (!read(memOf(rec), other, uint16(rec->firstChannel), block))
            return;
    }
    if (block == rec->fxBlock)
        return;
    // Uses the old block number, so it must come before the assignment below.
    regstFXController(false, rec);
    rec->fxBlock = block;
    if (block == 0)
        return;
    IZQMemAPI* mem = memOf(rec);
    uint32 v = 0;
    // The value finds its pane by the record's block number, which is why that is set first.
    if (read(mem, FxCompDrive, uint16(block - 1), v))
        SetMemAPIToCustomPane(FxCompDrive, uint16(block - 1), v);
    if (read(mem, FxMorphValue, uint16(block - 1), v))
        SetMemAPIToCustomPane(FxMorphValue, uint16(block - 1), v);
    regstFXController(true, rec);
}

void PaneValues::regstFXController(bool on, CCustomPanData* rec)
{
    IZQMemAPI* mem = memOf(rec);
    if (!rec || rec->fxBlock == 0 || !mem)
        return;
    const uint16 ch = uint16(rec->fxBlock - 1);
    IMemObserver* observer = rec->device->getMemObserver();
    if (!on) {
        if (observer) {
            mem->UnregisterObserver(FxCompDrive, ch, observer);
            mem->UnregisterObserver(FxMorphValue, ch, observer);
        }
        return;
    }
    // The controller gets the current values before the observers are registered, and is told to
    // re-bind its strip last.
    SetCashToCustomPane(rec, FxCompDrive, ch);
    SetCashToCustomPane(rec, FxMorphValue, ch);
    if (observer) {
        mem->RegisterObserver(FxCompDrive, ch, observer);
        mem->RegisterObserver(FxMorphValue, ch, observer);
    }
    if (rec->controller)
        rec->controller->SetFxBlockID();
}

void PaneValues::SetRequestToMemAPI(CCustomPanData* rec)
{
    if (!rec || !rec->device)
        return;
    const uint16 first = uint16(rec->firstChannel);
    uint32 insert = 0;
    switch (getInsertPointPosition(rec)) {
    case 1:
        // The value 1 is only a trigger: the call leads to refreshFX, which fills in the block. It
        // finds the record only if its controller and device are already set.
        SetMemAPIToCustomPane(ChFxInsPrePatch, first, 1);
        // The pane numbers the points the other way round from getInsertPointPosition: pre is 2
        // and post is 1, as in SetCustomPaneValueToMemAPI.
        insert = 2;
        break;
    case 2:
        SetMemAPIToCustomPane(ChFxInsPostPatch, first, 1);
        insert = 1;
        break;
    default:
        break;
    }
    if (rec->controller)
        rec->controller->SetMemAPIToCustomPane(kTagInsertMode, insert);
    SetCashToCustomPane(rec, ChPhaseOnf, first);
    SetCashToCustomPane(rec, ChHpfOnf, first);
    SetCashToCustomPane(rec, ChSendFxBusLevel, first);
    // Phantom power is stored per pair: channel 5 reads pair 2, and the value goes to the panes on
    // channels 4 and 5.
    if (first < 8)
        SetCashToCustomPane(rec, HaP48VOnf, uint16(first / 2));
}

} // namespace Ostrel
