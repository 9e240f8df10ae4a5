/*
 * Ties effect parameter indexes and meter numbers to items in the device's parameter memory. The
 * constructor builds the spot-data manager, installs the index map and creates the meters; the
 * base class then supplies memAPI and channel, which the morph calls at the end use after a null
 * check. Copying and observer registration handle the Focus Blend items here and leave the rest to
 * the base class. Spot data is sent by converting a block into records, then handing them to the
 * memory in one call.
 */
#include "YChannel_StripStorage.h"

#include "FBLD.h"

#include "ItemTable.h"
#include "module/ConvSmdData.h"

#include <cmath>
#include <cstring>
#include <vector>

// The last row is the end marker and takes the extra slot in the array size. A new parameter needs
// its row above it; a missing row would compile and leave a zero-filled entry after the marker.
const QRP_M7QIndexInfo kIndexInfoList[kDD_NumParams + 1] = {
    {kDD_CompBypass, FxCompBypass},
    {kDD_Drive, FxCompDrive},
    {kDD_Attack, FxCompAttack},
    {kDD_Release, FxCompRelease},
    {kDD_Ratio, FxCompRatio},
    {kDD_Knee, FxCompKnee},
    {kDD_ThresholdOffset, FxCompThreshOfst},
    {kDD_MakeupRatio, FxCompMakeupOfst},
    {kDD_SideChainFreq, FxCompScFreq},
    {kDD_SideChainGain, FxCompScGain},
    {kDD_SideChainQ, FxCompScQual},
    {kDD_Morph, FxMorphValue},
    {kDD_EqBypass, FxEqBypass},
    {kDD_HighFreq, FxEqHsvFreq},
    {kDD_HighGain, FxEqHsvGain},
    {kDD_MidFreq, FxEqMidFreq},
    {kDD_MidGain, FxEqMidGain},
    {kDD_MidQ, FxEqMidQual},
    {kDD_LowFreq, FxEqLsvFreq},
    {kDD_LowGain, FxEqLsvGain},
    {kDD_TotalGain, FxEqPeqGain},
    {kDD_Bypass, kM7Q_BypassDeviceId},
    {kM7Q_NoEffectIndex, kM7Q_NoDeviceId},
};

void ParameterDefineQPXtoQRP(const sQPXCalcDefParam& s, QRP_ParameterDefine& d)
{
    d.kind = s.kind;
    d.yLibMin = s.min;
    d.yLibMax = s.max;
    d.resolution = s.step;
    d.name = s.name;
    d.label = s.label;
    d.convProcTable = s.convTable;
    d.itemNames = s.itemTable;
    d.flags = long(s.flags);
    d.group = 0;
}

void ChannelStripParameterDefines(QRP_ParameterDefine (&defines)[kDD_NumParams])
{
    for (int i = 0; i < kDD_NumParams; ++i)
        ParameterDefineQPXtoQRP(QPX_Param[i], defines[i]);
}

YChannel_StripStorage::YChannel_StripStorage() : manager(nullptr)
{
    // The manager receives this before the index map and the meters are set, so it must not depend
    // on them while being constructed or in Collection().
    manager = new FBLD_Manager(this);
    manager->Collection();
    SetIndexInfoList(kIndexInfoList);
    UpdateAllM7QParameterInfo();
    QRP_ParameterDefine meters[kDD_NumVuChannels];
    for (int i = 0; i < kDD_NumVuChannels; ++i)
        ParameterDefineQPXtoQRP(QPX_VuParam[i], meters[i]);
    CreateMeter(meters, kDD_NumVuChannels);
}

YChannel_StripStorage::~YChannel_StripStorage()
{
    // Done here because a virtual call made during it still reaches this class's overrides; from
    // the base destructor it no longer would.
    UnregisterMemAPI();
    delete manager;
}

long YChannel_StripStorage::GetType() const
{
    return kDD_NumChannels == 2 ? 1 : 0;
}

void YChannel_StripStorage::SetTempMemAPI(IZQMemAPI* api)
{
    // The stereo link is written on channel 0, whichever strip this storage serves, and before the
    // base class takes the memory over. A null api skips the write but is still passed on.
    if (api)
        api->SetPrm(FxStereoLinkOnf, 0, kDD_NumChannels == 2 ? 1 : 0, 0, 0, true);
    YM7QParameterStorage::SetTempMemAPI(api);
}

void YChannel_StripStorage::CopyMemAPI(IZQMemAPI* from, uint16_t fromChannel, IZQMemAPI* to, uint16_t toChannel,
                                       bool useCache)
{
    if (from && to && from != to) {
        // The cache is read only while the source's port is open; otherwise each item is fetched
        // with GetPrm.
        const bool cached = useCache && from->IsOpenPort() == S_OK;
        // The value word is cleared before every read and a failed read
        // writes nothing, so one item's value never lands in another.
        auto copy = [&](uint16_t id, uint16_t fc, uint16_t tc, uint16_t index) {
            uint32_t value = 0;
            const HRESULT r = cached ? from->GetCachePrm(id, fc, &value, index) : from->GetPrm(id, fc, &value, index);
            if (r == S_OK)
                to->SetPrm(id, tc, value, index, 0, true);
        };
        for (uint16_t i = 0; i < 256; ++i)
            copy(MorphSystemName, fromChannel, toChannel, i);
        // Spots are addressed through the channel number, nine to a strip: strip 2, spot 3 is 2 *
        // 9 + 3 = 21. The id loops here and below rely on the ids being consecutive.
        for (uint16_t id = MorphCompAttack; id <= MorphEqPeqGain; ++id) {
            for (uint16_t spot = 0; spot < 9; ++spot)
                copy(id, uint16_t(fromChannel * 9 + spot), uint16_t(toChannel * 9 + spot), 0);
        }
        copy(FxMorphValue, fromChannel, toChannel, 0);
        for (uint16_t id = FxCompBypass; id <= FxCompScQual; ++id)
            copy(id, fromChannel, toChannel, 0);
        for (uint16_t id = FxEqBypass; id <= FxEqPeqGain; ++id)
            copy(id, fromChannel, toChannel, 0);
    }
    YM7QParameterStorage::CopyMemAPI(from, fromChannel, to, toChannel, useCache);
}

void YChannel_StripStorage::RegisterMemObserver(IZQMemAPI* api, uint16_t ch, IMemObserver* observer)
{
    YM7QParameterStorage::RegisterMemObserver(api, ch, observer);
    if (api && observer)
        api->RegisterObserver(MorphSystemName, ch, observer);
}

void YChannel_StripStorage::UnregisterMemObserver(IZQMemAPI* api, uint16_t ch, IMemObserver* observer)
{
    if (api && observer)
        api->UnregisterObserver(MorphSystemName, ch, observer);
    YM7QParameterStorage::UnregisterMemObserver(api, ch, observer);
}

uint16_t YChannel_StripStorage::MeterQRPIndexToM7QIndex(long meter) const
{
    if (channel >= kDeviceMeterChannels)
        return kM7Q_NoDeviceId;
    // Clearing the lowest bit gives the first channel of the pair: channels 4 and 5 both yield 4,
    // so a stereo strip reads equaliser meters 4 and 5 from either side.
    const uint16_t pair = uint16_t(channel & ~1u);
    switch (meter) {
    case 0:
        return GR_INDEX[channel];
    case 1:
        return kDD_NumChannels == 2 ? EQ_INDEX[pair] : EQ_INDEX[channel];
    case 2:
        return kDD_NumChannels == 2 ? EQ_INDEX[pair + 1] : uint16_t(kM7Q_NoDeviceId);
    default:
        return kM7Q_NoDeviceId;
    }
}

double YChannel_StripStorage::MemApiValueToRealValue(long index)
{
    const double y = double(GetYLibValue(index));
    // The bound keeps the cast within a 32-bit long; NaN fails the comparison too and becomes 0.
    return MemApiValueToRealValue(index, std::fabs(y) < 1e9 ? long(y) : 0);
}

// Goes by the text the device shows for the value. A plain number is returned as it is, "2.5k" on
// a frequency gives 2500 and "INF" on the ratio gives 3000; any other text falls back to the raw
// device value.
double YChannel_StripStorage::MemApiValueToRealValue(long index, long deviceValue)
{
    const double raw = double(deviceValue);
    char text[256];
    if (!GetDeviceValueText(index, deviceValue, text, sizeof text))
        return raw;
    double number = 0;
    const char* end = nullptr;
    const bool parsed = ParseDecimal(text, number, &end);
    if (parsed && *end == 0)
        return number;
    static const long theQrpFreqIndex[] = {kDD_SideChainFreq, kDD_LowFreq, kDD_MidFreq, kDD_HighFreq};
    if (parsed && StrCmpIgnore(end, "k") == 0) {
        for (long f : theQrpFreqIndex) {
            if (f == index)
                return number * 1000.0;
        }
    }
    // The rest after the number; the whole text when there is none ("INF").
    if (StrCmpIgnore(end, "INF") == 0 && index == kDD_Ratio)
        return 3000.0;
    return raw;
}

bool YChannel_StripStorage::IsMorphParamChanged()
{
    return memAPI && memAPI->IsMorphParamChanged(channel) == S_OK;
}

long YChannel_StripStorage::SendMorphData(const char* name, const unsigned char* block, unsigned long size)
{
    if (!memAPI)
        return kSendMorph_NoMemory;
    std::vector<T_SMD_PRMINFO> records(kConvSmd_RecordCount, T_SMD_PRMINFO{0, 0, 0, 0});
    const long r = ConvSmdData(name, block, size, channel, records.data());
    // Conversion errors are returned unchanged, so their numbers have to agree with the
    // kSendMorph_ values. Nothing is sent in that case.
    if (r != kConvSmd_OK)
        return r;
    return memAPI->SetMorphData(records.data()) == S_OK ? kSendMorph_OK : kSendMorph_MemoryFailed;
}

void YChannel_StripStorage::GetMorphDataName(char* name)
{
    if (!memAPI || !name)
        return;
    std::memset(name, 0, 256);
    // Stops at 255 so that the last byte stays zero as the terminator. A failed read ends the name
    // as a zero character does.
    for (uint16_t i = 0; i < 255; ++i) {
        uint32_t value = 0;
        if (memAPI->GetPrm(MorphSystemName, channel, &value, i) != S_OK || (value & 0xFF) == 0)
            break;
        name[i] = char(value & 0xFF);
    }
}

void YChannel_StripStorage::GetMorphUniqueID(unsigned char id[4])
{
    if (!memAPI || !id)
        return;
    std::memset(id, 0, 4);
    for (uint16_t i = 0; i < 4; ++i) {
        uint32_t value = 0;
        memAPI->GetPrm(MorphSystemId, channel, &value, i);
        // After a failed read value is still 0, so that byte of the id becomes 0 and the loop goes
        // on.
        id[i] = static_cast<unsigned char>(value & 0xFF);
    }
}
