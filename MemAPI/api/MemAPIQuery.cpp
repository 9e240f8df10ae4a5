// MemAPI: ranges, defaults, value texts and the morph comparison.
#include "MemAPIImpl.h"

#include "ComGuard.h"
#include "PrmTable.h"

#include <string>

namespace {

// Answers questions about parameters: range, default, display text, and whether a strip has moved
// away from its morph points. Ranges and plain defaults come from the item table without the lock.
// Defaults that depend on the present state are read from a scratch memory obtained from the
// current one, under the lock. Both text directions use reverbShape, because a reverb time can
// only be shown or parsed with the reverb type and room size.
bool isMorphStripItem(uint16_t id)
{
    for (uint16_t m : smdMorphStripItemTbl)
        if (m == id)
            return true;
    return false;
}

// Items whose default follows the present reverb type, and the send pans,
// whose default is the channel's initial pan.
bool isReverbDefaultItem(uint16_t id)
{
    // Both spans include their ends and rest on the order of the ids: an item inserted between the
    // bounds would join the group.
    return (id >= FxRevTime && id <= FxRevLowFreq) || (id >= ChSendMixBus1Pan && id <= ChSendMixBus4Pan);
}

}  // namespace

HRESULT MemAPI::GetPrmMinMax(uint16_t prmId, uint32_t* min, uint32_t* max, bool* isSigned)
{
    const T_SMD_ITEM* item = smd_GetItem(prmId);
    if (!item)
        return E_FAIL;
    if (!min || !max || !isSigned)
        return E_POINTER;
    *min = item->min.ULNG;
    *max = item->max.ULNG;
    *isSigned = smd_IsSigned(*item);
    return S_OK;
}

HRESULT MemAPI::GetPrmDef(uint16_t prmId, uint32_t* def, bool* isSigned, uint16_t channel)
{
    const T_SMD_ITEM* item = smd_GetItem(prmId);
    if (!item)
        return E_FAIL;
    if (!def || !isSigned)
        return E_POINTER;
    *isSigned = smd_IsSigned(*item);
    *def = item->def.ULNG;
    const bool morph = isMorphStripItem(prmId);
    // Plain items end here with the table default, so they work even before Create.
    if (!morph && !isReverbDefaultItem(prmId))
        return S_OK;
    return comGuard([&]() -> HRESULT {
        MyLocker g(&lock_);
        if (!current_)
            return E_FAIL;
        // If the scratch memory cannot be made or read, the call returns E_FAIL and *def keeps the
        // table default set above.
        std::unique_ptr<ParamMemory> scratch = morph ? current_->morphScratch(channel) : current_->reverbScratch();
        uint32_t value = 0;
        if (!scratch || smd_Failed(scratch->read(prmId, channel, 0, &value)))
            return E_FAIL;
        *def = value;
        return S_OK;
    });
}

void MemAPI::reverbShape(uint32_t* type, uint32_t* roomSize)
{
    // The reverb exists once (channel 0). Without memory: what a fresh one holds.
    *type = smd_GetItem(FxRevType)->def.ULNG;
    *roomSize = smd_GetItem(FxRevRoomSize)->def.ULNG;
    if (current_) {
        current_->read(FxRevType, 0, 0, type);
        current_->read(FxRevRoomSize, 0, 0, roomSize);
    }
}

HRESULT MemAPI::valueText(uint16_t prmId, uint32_t value, uint16_t** text)
{
    uint32_t type = 0;
    uint32_t roomSize = 0;
    // Other items ignore the reverb, so they are converted with both values left at 0.
    if (prmId == FxRevTime)
        reverbShape(&type, &roomSize);
    std::string s;
    if (!XJ::prmTable::valueText(prmId, value, type, roomSize, s))
        return E_FAIL;
    *text = XJ::prmTable::createOLEString(s.c_str());
    return *text ? S_OK : E_OUTOFMEMORY;
}

// The channel plays no part in the text. On success the caller owns the malloc'ed string; on
// failure after the first check it starts from null.
HRESULT MemAPI::GetStringFromValue(uint16_t prmId, uint16_t /*channel*/, uint32_t value, uint16_t** text)
{
    if (!text)
        return E_POINTER;
    *text = nullptr;
    if (prmId >= kMemPrmCount)
        return E_FAIL;
    return comGuard([&] {
        MyLocker g(&lock_);
        return valueText(prmId, value, text);
    });
}

HRESULT MemAPI::GetValueFromString(uint16_t prmId, uint16_t /*channel*/, const uint16_t* text, uint32_t* value)
{
    if (!value)
        return E_POINTER;
    *value = 0;
    if (prmId >= kMemPrmCount)
        return E_FAIL;
    if (!text)
        return E_POINTER;
    return comGuard([&]() -> HRESULT {
        MyLocker g(&lock_);
        uint32_t type = 0;
        uint32_t roomSize = 0;
        reverbShape(&type, &roomSize);
        // Set by the parser. *value takes the parser's result either way, so callers must go by
        // the return code.
        bool ok = false;
        *value = XJ::prmTable::textValue(prmId, text, &ok, type, roomSize);
        return ok ? S_OK : E_FAIL;
    });
}

HRESULT MemAPI::IsMorphParamChanged(uint16_t strip)
{
    return comGuard([&]() -> HRESULT {
        MyLocker g(&lock_);
        if (!current_)
            return E_FAIL;
        std::unique_ptr<ParamMemory> scratch = current_->morphScratch(strip);
        if (!scratch)
            return E_FAIL;
        for (uint16_t id : smdMorphStripItemTbl) {
            uint32_t now = 0;
            uint32_t fromPoints = 0;
            if (smd_Failed(current_->read(id, strip, 0, &now)) || smd_Failed(scratch->read(id, strip, 0, &fromPoints)))
                return E_FAIL;
            // The first difference settles it: 0 (S_OK) means changed, while 1 (S_FALSE) below
            // means that every strip item matches. Both are success codes, so the value itself has
            // to be compared.
            if (now != fromPoints)
                return 0;
        }
        return 1;
    });
}
