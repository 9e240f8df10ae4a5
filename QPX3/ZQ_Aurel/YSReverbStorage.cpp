/*
 * Serves the reverb's values, unit texts and program records on top of YM7QParameterStorage, and
 * copies a whole reverb between two memories item by item. The reverb type given at construction
 * picks the build record that supplies the storage type and the type value written to a temporary
 * memory. CreateReverbParameterStorage constructs the object first and fills it afterwards,
 * through the effect if there is one and directly otherwise.
 */
#include "YSReverbStorage.h"

#include "AurelParams.h"

#include "ItemTable.h"

#include "framework/model/YEffect.h"

#include <cstring>

namespace {

// Copy order of a whole reverb: type, bypass, then the parameters.
const uint16_t kCopyOrder[13] = {FxRevType, FxRevBypass, FxRevTime, FxRevDiff, FxRevIniDly,
                                 FxRevHpf,  FxRevLpf,    FxRevRoomSize, FxRevHighRatio, FxRevLowRatio,
                                 FxRevDecay, FxRevBal,   FxRevLowFreq};

// One shared empty list lets the getters by program index return a valid reference even when the
// program does not exist.
const YParameterStorageBase::ValueList& emptyList()
{
    static const YParameterStorageBase::ValueList empty;
    return empty;
}

const char* unitOf(long index)
{
    switch (index) {
    case kAurel_ReverbTime:
        return "s";
    case kAurel_InitialDelay:
        return "ms";
    case kAurel_HPF:
    case kAurel_LPF:
    case kAurel_LowFreq:
        return "Hz";
    case kAurel_Mix:
        return "%";
    default:
        // Null makes YLibToDisplay leave the base text as it is.
        return nullptr;
    }
}

} // namespace

YSReverbStorage::YSReverbStorage(long type) : reverbType(type), zoom(4), autozoom(false), paraBoxOpen(true)
{
    SetIndexInfoList(kIndexInfoList);
    UpdateAllM7QParameterInfo();
}

YSReverbStorage::~YSReverbStorage()
{
    UnregisterMemAPI();
}

const YParameterStorageBase::ValueList& YSReverbStorage::ConstGetNormalizedValueList() const
{
    return YM7QParameterStorage::ConstGetNormalizedValueList();
}

const YParameterStorageBase::ValueList& YSReverbStorage::ConstGetNormalizedDefaultValueList() const
{
    return YM7QParameterStorage::ConstGetNormalizedDefaultValueList();
}

void YSReverbStorage::YLibToDisplay(long index, float value, char* text, long length) const
{
    YM7QParameterStorage::YLibToDisplay(index, value, text, length);
    const char* unit = unitOf(index);
    if (!unit || !text || length < 1)
        return;
    // text holds length + 1 bytes; the unit is cut to what is left. The
    // framework's own texts (no memory bound) carry their unit already.
    size_t used = strnlen(text, size_t(length));
    const size_t unitLength = std::strlen(unit);
    // A text that already ends in its unit stays unchanged, so "20Hz" does not become "20HzHz".
    if (used >= unitLength && std::strcmp(text + used - unitLength, unit) == 0)
        return;
    // With "12", unit "ms" and length 4 the result is "12ms"; with length 3 it is "12m", and the
    // terminator lands on text[3], the last byte.
    for (const char* u = unit; *u && used < size_t(length); ++u)
        text[used++] = *u;
    text[used] = 0;
}

long YSReverbStorage::GetType() const
{
    return AurelBuildOf(int(reverbType)).storageType;
}

void YSReverbStorage::SetTempMemAPI(IZQMemAPI* api)
{
    // The type is written before the base receives the memory. A null api skips the write but is
    // still passed on.
    if (api)
        api->SetPrm(FxRevType, 0, uint32_t(AurelBuildOf(int(reverbType)).reverbType), 0, 0, true);
    YM7QParameterStorage::SetTempMemAPI(api);
}

void YSReverbStorage::CopyMemAPI(IZQMemAPI* from, uint16_t fromChannel, IZQMemAPI* to, uint16_t toChannel,
                                 bool flag)
{
    // A null memory, or the same one on both sides, skips the item copy; the base call below runs
    // in every case.
    if (from && to && from != to) {
        // The cache is read only if the caller asks for it and the source reports no open port;
        // otherwise GetPrm is used.
        const bool cache = flag && from->IsOpenPort() == 0;
        for (uint16_t id : kCopyOrder) {
            uint32_t value = 0;
            const HRESULT hr = cache ? from->GetCachePrm(id, fromChannel, &value, 0)
                                     : from->GetPrm(id, fromChannel, &value, 0);
            // A failed read writes nothing for that item.
            if (hr == S_OK)
                to->SetPrm(id, toChannel, value, 0, 0, true);
        }
    }
    YM7QParameterStorage::CopyMemAPI(from, fromChannel, to, toChannel, flag);
}

const QRP_Storage_Bank* YSReverbStorage::ConstGetBank(long i) const
{
    const BankList& banks = ConstGetBankList();
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    return i >= 0 && i < long(banks.size()) ? &banks[size_t(i)] : nullptr;
}

const YParameterStorageBase::ValueList& YSReverbStorage::ConstGetNormalizedValueList(long i) const
{
    const QRP_Storage_Bank* bank = ConstGetBank(i);
    return bank ? bank->values : emptyList();
}

const YParameterStorageBase::ValueList& YSReverbStorage::ConstGetNormalizedDefaultValueList(long i) const
{
    const QRP_Storage_Bank* bank = ConstGetBank(i);
    return bank ? bank->defaultValues : emptyList();
}

void YSReverbStorage::SetZoom(long z)
{
    zoom = z;
}

long YSReverbStorage::GetZoom() const
{
    return zoom;
}

void YSReverbStorage::SetAutozoom(bool on)
{
    autozoom = on;
}

bool YSReverbStorage::IsAutozoom() const
{
    return autozoom;
}

void YSReverbStorage::SetParaBoxOpen(bool open)
{
    paraBoxOpen = open;
}

bool YSReverbStorage::IsParaBoxOpen() const
{
    return paraBoxOpen;
}

YSReverbStorage* CreateReverbParameterStorage(YEffect* effect, long type)
{
    YSReverbStorage* storage = new YSReverbStorage(type);
    if (effect) {
        effect->DoSetParameterStorage(storage, QPX_Param, ProgramDefault, kAurel_NumPrograms, kAurel_NumParams);
        const long first = AurelBuildOf(int(type)).firstProgram;
        // Needed only when the build's first program is not program 0.
        if (first != 0)
            effect->DoSetProgram(first);
    } else {
        // No effect adopts the storage on this path, so the caller has to delete it.
        storage->Create(QPX_Param, ProgramDefault, kAurel_NumPrograms, kAurel_NumParams);
    }
    return storage;
}
