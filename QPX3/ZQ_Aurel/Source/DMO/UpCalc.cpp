/*
 * Holds the parameter values of an effect and turns commands into calls on virtual handlers. A
 * handler that carries a value clamps and stores it, then calls the overload that takes only an
 * index, where a derived class computes registers from the stored values. The computed results
 * leave through the send methods, which pass them to the bound register file. A type change is
 * two-step: setting the type only marks it stale, and the sync call runs the handler.
 */
#include "UpCalc.h"

#include <cstring>

namespace {

// Slot 6 is the fallback that up_TypInfoTypeId reads for every type from 6 up, so the table needs
// one entry more than the six direct types.
const uint8_t tTypeID[7] = {0, 1, 2, 3, 4, 5, 0};

const uint16_t tUsrPrmID[kUpUsrParamIds] = {kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId,
                                            kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId,
                                            kUpParamId, kUpParamId, kUpParamId, kUpParamId};
const uint16_t tUsrHidPrmID[kUpHidParamCount] = {
    kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId,
    kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId,
    kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId,
    kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId, kUpParamId};

// Both ends are inclusive.
struct Limit {
    uint16_t low, high;
};

const Limit tUsrPrmLimit[kUpUsrParamIds] = {{0, 127}, {0, 127}, {0, 127}, {0, 127}, {0, 127}, {0, 127},
                                            {0, 127}, {0, 127}, {0, 127}, {0, 127}, {0, 127}, {0, 127},
                                            {0, 127}, {0, 127}, {0, 127}, {0, 127}};

// Coefficients 0..2000, all-pass lengths (10 us) up to 10000 or 30000;
// the same index reads the same quantity in the core's hidden read-outs.
const Limit tUsrHidPrmLimit[kUpHidParamCount] = {
    {0, 2000}, {0, 2000}, {0, 10000}, {0, 2000}, {0, 2000}, {0, 30000}, {0, 2000}, {0, 2000},
    {0, 30000}, {0, 2000}, {0, 2000}, {0, 30000}, {0, 2000}, {0, 2000}, {0, 30000}, {0, 2000},
    {0, 2000}, {0, 2000}, {0, 10000}, {0, 2000}, {0, 2000}, {0, 30000}, {0, 2000}, {0, 2000},
    {0, 30000}, {0, 2000}, {0, 2000}, {0, 30000}, {0, 2000}, {0, 2000}, {0, 30000}, {0, 2000}};

uint16_t clampTo(uint16_t v, uint16_t low, uint16_t high)
{
    return v < low ? low : v > high ? high : v;
}

} // namespace

// The hall's 56 constant (register, value) pairs, as the device lists them.
extern const int16_t tc_coef0[56][2];

// Counts come from fixed entry sizes of 4, 8, 6 and 8 bytes, and a partial last entry is dropped.
// The 56 pairs of tc_coef0 take 224 bytes, which gives coefCount 56. Only the pointers are kept,
// so the lists must outlive the info structure.
void up_MakeConstPrm(UP_CConstPrm_s* info, const void* coefs, uint32_t coefBytes, const void* adrs,
                     uint32_t adrsBytes, const void* list6, uint32_t bytes6, const void* list8, uint32_t bytes8)
{
    if (!info)
        return;
    info->coefCount = uint16_t(coefBytes / 4);
    info->coefs = coefs;
    info->adrsCount = uint16_t(adrsBytes / 8);
    info->adrs = adrs;
    info->count6 = uint16_t(bytes6 / 6);
    info->list6 = list6;
    info->count8 = uint16_t(bytes8 / 8);
    info->list8 = list8;
}

// With synced at 0, the first up_SyncType runs the type change even for type 0. The register file
// is only referenced: the destructor does not delete it, and the forwarding methods accept null.
CUpCalc::CUpCalc(CLogicalRegs* regs) : regs(regs), upType(0), flag1(0), flag2(0), synced(0), lfo(nullptr)
{
    std::memset(usr, 0, sizeof(usr));
    std::memset(hid, 0, sizeof(hid));
}

CUpCalc::~CUpCalc() {}

// Recomputes from values already stored and writes none itself. An unknown command counts as done
// here, whereas the six-argument form answers kUpResultNotHandled.
int CUpCalc::up_calc(uint8_t command, uint8_t index)
{
    switch (command) {
    case kUpCmdTypeChange:
        return up_TypeChange();
    case kUpCmdParamChange:
        return up_ParamChange(index);
    case kUpCmdHideParamChange:
        return up_HideParamChange(index);
    default:
        return kUpResultDone;
    }
}

int CUpCalc::up_TypeChange()
{
    return kUpResultDone;
}

int CUpCalc::up_ParamChange(uint8_t)
{
    return kUpResultDone;
}

int CUpCalc::up_HideParamChange(uint8_t)
{
    return kUpResultDone;
}

int CUpCalc::up_calc(uint8_t command, uint8_t index, uint16_t value, uint16_t value2, uint16_t* out1, uint16_t* out2)
{
    switch (command) {
    case kUpCmdTypeChange:
        return up_TypeChange(index, value, out1, out2);
    case kUpCmdParamChange:
        return up_ParamChange(index, value);
    case kUpCmdHideParamChange:
        return up_HideParamChange(index, value);
    case kUpCmdConnectionChange:
        return up_ConnectionChange();
    case kUpCmdSystemParamChange:
        return up_SystemParamChange();
    case kUpCmdSetPanDirect:
        return up_SetPanDirect(index, value, value2);
    case kUpCmdSetSendDirect:
        return up_SetSendDirect(index, value);
    case kUpCmdSetAssignDirect:
        return up_SetAssignDirect(index, value, value2);
    default:
        return kUpResultNotHandled;
    }
}

int CUpCalc::up_TypeChange(uint8_t, uint16_t, uint16_t*, uint16_t*)
{
    return kUpResultNotHandled;
}

// An index past the reported count returns kUpResultOutOfRange and stores nothing: with 16 ids,
// index 20 is refused, while 200 at index 3 is stored as 127. That count is the only bound on the
// write, so an override of up_PrmInfoPrmId must not report more than kUpUsrParamCount.
int CUpCalc::up_ParamChange(uint8_t index, uint16_t value)
{
    UP_CUsrPrm_s info;
    up_PrmInfoPrmId(&info);
    if (index >= info.count)
        return kUpResultOutOfRange;
    usr[index] = clampTo(value, up_PrmInfoLowLimit(index), up_PrmInfoUpLimit(index));
    // The value must be stored first, because this overload receives only the index. Its result is
    // dropped, so the caller sees done whatever it returns.
    up_ParamChange(index);
    return kUpResultDone;
}

// Works like the user version, but the limits differ by index: 12000 is stored as 10000 at index 2
// and as 2000 at index 0.
int CUpCalc::up_HideParamChange(uint8_t index, uint16_t value)
{
    UP_CUsrPrm_s info;
    up_PrmInfoHidePrmId(&info);
    if (index >= info.count)
        return kUpResultOutOfRange;
    hid[index] = clampTo(value, up_PrmInfoHideLowLimit(index), up_PrmInfoHideUpLimit(index));
    up_HideParamChange(index);
    return kUpResultDone;
}

int CUpCalc::up_ConnectionChange()
{
    return kUpResultNotHandled;
}

int CUpCalc::up_SystemParamChange()
{
    return kUpResultNotHandled;
}

int CUpCalc::up_SetPanDirect(uint8_t, uint16_t, uint16_t)
{
    return kUpResultNotHandled;
}

int CUpCalc::up_SetSendDirect(uint8_t, uint16_t)
{
    return kUpResultNotHandled;
}

int CUpCalc::up_SetAssignDirect(uint8_t, uint16_t, uint16_t)
{
    return kUpResultNotHandled;
}

void CUpCalc::up_SetType(uint8_t type)
{
    // Compares with the old type, so it has to come before the assignment. Setting the same type
    // again keeps the synced state and avoids a needless recomputation.
    synced = uint8_t(synced && upType == type);
    upType = type;
}

int CUpCalc::up_SetUsrParam(uint8_t index, uint16_t value)
{
    return up_ParamChange(index, value);
}

int CUpCalc::up_SetHidUsrParam(uint8_t index, uint16_t value)
{
    return up_HideParamChange(index, value);
}

// Runs the type handler once per change of type. The flag is set after the call, so IsTypeSynced
// still reads false inside the handler.
void CUpCalc::up_SyncType()
{
    if (!synced) {
        up_TypeChange();
        synced = 1;
    }
}

// The sizeof works on the extern table because its declaration carries the full dimensions. Type
// 11 gets zero counts and null lists.
void CUpCalc::up_GetConstParam(UP_CConstPrm_s* info) const
{
    if (!info)
        return;
    // Every type but 11 selects the constant table.
    if (upType != 11)
        up_MakeConstPrm(info, tc_coef0, sizeof(tc_coef0), nullptr, 0, nullptr, 0, nullptr, 0);
    else
        up_MakeConstPrm(info, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
}

void CUpCalc::up_PrmInfoPrmId(UP_CUsrPrm_s* info) const
{
    if (info)
        *info = {kUpUsrParamIds, tUsrPrmID};
}

void CUpCalc::up_PrmInfoHidePrmId(UP_CUsrPrm_s* info) const
{
    if (info)
        *info = {kUpHidParamCount, tUsrHidPrmID};
}

void CUpCalc::up_PrmInfoCtrlPrm(UP_CUsrPrm_s* info) const
{
    if (info)
        *info = {0, nullptr};
}

void CUpCalc::up_PrmInfoHideCtrlPrm(UP_CUsrPrm_s* info) const
{
    if (info)
        *info = {0, nullptr};
}

// Past the last table row both limits are 0, so a value clamped with them becomes 0. The literal
// 15 must follow kUpUsrParamIds if the table grows.
uint16_t CUpCalc::up_PrmInfoUpLimit(uint8_t index) const
{
    return index > 15 ? 0 : tUsrPrmLimit[index].high;
}

uint16_t CUpCalc::up_PrmInfoLowLimit(uint8_t index) const
{
    return index > 15 ? 0 : tUsrPrmLimit[index].low;
}

// The same rule with 31 as the last row of the hidden table.
uint16_t CUpCalc::up_PrmInfoHideUpLimit(uint8_t index) const
{
    return index > 31 ? 0 : tUsrHidPrmLimit[index].high;
}

uint16_t CUpCalc::up_PrmInfoHideLowLimit(uint8_t index) const
{
    return index > 31 ? 0 : tUsrHidPrmLimit[index].low;
}

uint8_t CUpCalc::up_TypInfoTypeId() const
{
    return tTypeID[upType < 6 ? upType : 6];
}

void CUpCalc::InitializeEffect() {}

// Without a register file this returns 0 and the rate is not kept anywhere.
long CUpCalc::SetSampleRate(uint32_t rate)
{
    return regs ? regs->SetSampleRate(rate) : 0;
}

uint32_t CUpCalc::GetSampleRate() const
{
    return regs ? regs->GetSampleRate() : 0;
}

void CUpCalc::SetSendOff(bool off)
{
    if (regs)
        regs->SetSendOff(off);
}

bool CUpCalc::GetSendOff() const
{
    return regs ? regs->GetSendOff() : false;
}

// Without a register file the transfer is dropped silently, as in the other send methods.
void CUpCalc::up_SendAdrs(uint16_t count, const uint32_t* values, const uint16_t* registers)
{
    if (regs)
        regs->up_SendAdrs(count, values, registers);
}

void CUpCalc::up_SendCoef(uint16_t count, const int16_t* values, const uint16_t* registers)
{
    if (regs)
        regs->up_SendCoef(count, values, registers);
}

void CUpCalc::up_SendDualCoef(uint16_t count, const int16_t* words, const float* values, const uint16_t* registers)
{
    if (regs)
        regs->up_SendDualCoef(count, words, values, registers);
}

// The caller's pointer is ignored: the lfo member is sent, which stays null unless a derived class
// sets it.
void CUpCalc::up_SendLfo(uint16_t index, uint16_t count, const void*)
{
    if (regs)
        regs->up_SendLfo(index, count, lfo);
}

uint32_t CUpCalc::ExtMemSize() const
{
    return regs ? regs->ExtMemSize() : 0;
}

CFxBase::CFxBase(CLogicalRegs* regs) : CUpCalc(regs) {}

// The base has no names or value texts, so callers must expect null.
const char* CFxBase::GetPrmName(int) const
{
    return nullptr;
}

const char* CFxBase::GetPrmValue(int) const
{
    return nullptr;
}

// Without a register file the output buffer is left unwritten, neither cleared nor filled from the
// input.
void CFxBase::ProcessFx(const float* input, float* output, long frames, long channels)
{
    if (regs)
        regs->ProcessFx(input, output, frames, channels);
}

void CFxBase::ProcessFx(const double* input, double* output, long frames)
{
    if (regs)
        regs->ProcessFx(input, output, frames);
}
