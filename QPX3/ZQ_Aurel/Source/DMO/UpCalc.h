// CUpCalc: the parameter machine of an effect program. It stores 32 user
// and 32 hidden parameter values, limits them, dispatches commands through
// up_calc with numeric results and forwards register transfers to the
// register file it is bound to. CFxBase binds it to a register file and
// forwards processing.
//
// Threads: every operation runs on the thread that sets parameters; the
// register file hands the results to its audio thread (CLogicalRegs).
#pragma once

#include "sfxbase/LogicalRegs.h"

#include <cstdint>

enum {
    kUpResultDone = 0,
    kUpResultNotHandled = 128,
    kUpResultOutOfRange = 131,

    kUpCmdTypeChange = 0,
    kUpCmdParamChange = 1,
    kUpCmdHideParamChange = 2,
    kUpCmdConnectionChange = 10,
    kUpCmdSystemParamChange = 20,
    kUpCmdSetPanDirect = 70,
    kUpCmdSetSendDirect = 71,
    kUpCmdSetAssignDirect = 72,

    kUpUsrParamCount = 32,
    kUpHidParamCount = 32,
    kUpUsrParamIds = 16,
    kUpParamId = 163,
};

struct UP_CUsrPrm_s {
    uint16_t count;
    const uint16_t* ids;
};

struct UP_CConstPrm_s {
    uint16_t coefCount;
    const void* coefs; // (register, value) pairs of 16-bit words
    uint16_t adrsCount;
    const void* adrs;
    uint16_t count6;
    const void* list6;
    uint16_t count8;
    const void* list8;
};

// Counts of a constant list from its byte sizes.
void up_MakeConstPrm(UP_CConstPrm_s* info, const void* coefs, uint32_t coefBytes, const void* adrs,
                     uint32_t adrsBytes, const void* list6, uint32_t bytes6, const void* list8, uint32_t bytes8);

class CUpCalc {
public:
    explicit CUpCalc(CLogicalRegs* regs);
    virtual ~CUpCalc();

    virtual int up_calc(uint8_t command, uint8_t index);
    virtual int up_TypeChange();
    virtual int up_ParamChange(uint8_t index);
    virtual int up_HideParamChange(uint8_t index);
    virtual int up_calc(uint8_t command, uint8_t index, uint16_t value, uint16_t value2, uint16_t* out1,
                        uint16_t* out2);
    virtual int up_TypeChange(uint8_t index, uint16_t value, uint16_t* out1, uint16_t* out2);
    virtual int up_ParamChange(uint8_t index, uint16_t value);
    virtual int up_HideParamChange(uint8_t index, uint16_t value);
    virtual int up_ConnectionChange();
    virtual int up_SystemParamChange();
    virtual int up_SetPanDirect(uint8_t index, uint16_t value, uint16_t value2);
    virtual int up_SetSendDirect(uint8_t index, uint16_t value);
    virtual int up_SetAssignDirect(uint8_t index, uint16_t value, uint16_t value2);
    virtual void up_SetType(uint8_t type);
    virtual int up_SetUsrParam(uint8_t index, uint16_t value);
    virtual int up_SetHidUsrParam(uint8_t index, uint16_t value);
    virtual void up_SyncType();
    virtual void up_GetConstParam(UP_CConstPrm_s* info) const;
    virtual void up_PrmInfoPrmId(UP_CUsrPrm_s* info) const;
    virtual void up_PrmInfoHidePrmId(UP_CUsrPrm_s* info) const;
    virtual void up_PrmInfoCtrlPrm(UP_CUsrPrm_s* info) const;
    virtual void up_PrmInfoHideCtrlPrm(UP_CUsrPrm_s* info) const;
    virtual uint16_t up_PrmInfoUpLimit(uint8_t index) const;
    virtual uint16_t up_PrmInfoLowLimit(uint8_t index) const;
    virtual uint16_t up_PrmInfoHideUpLimit(uint8_t index) const;
    virtual uint16_t up_PrmInfoHideLowLimit(uint8_t index) const;
    virtual uint8_t up_TypInfoTypeId() const;
    virtual void InitializeEffect();
    virtual long SetSampleRate(uint32_t rate);
    virtual uint32_t GetSampleRate() const;
    virtual void SetSendOff(bool off);
    virtual bool GetSendOff() const;
    virtual void up_SendAdrs(uint16_t count, const uint32_t* values, const uint16_t* registers);
    virtual void up_SendCoef(uint16_t count, const int16_t* values, const uint16_t* registers);
    virtual void up_SendDualCoef(uint16_t count, const int16_t* words, const float* values, const uint16_t* registers);
    virtual void up_SendLfo(uint16_t index, uint16_t count, const void* data);
    virtual uint32_t ExtMemSize() const;

    uint8_t GetUpType() const { return upType; }
    bool IsTypeSynced() const { return synced != 0; }
    uint16_t GetUsrParam(int index) const { return usr[index & (kUpUsrParamCount - 1)]; }
    uint16_t GetHidUsrParam(int index) const { return hid[index & (kUpHidParamCount - 1)]; }

protected:
    CLogicalRegs* regs;
    uint8_t upType;
    uint8_t flag1;
    uint8_t flag2;
    uint8_t synced;
    uint16_t usr[kUpUsrParamCount];
    uint16_t hid[kUpHidParamCount];
    const void* lfo; // none for the reverb

private:
    CUpCalc(const CUpCalc&) = delete;
    CUpCalc& operator=(const CUpCalc&) = delete;
};

class CFxBase : public CUpCalc {
public:
    explicit CFxBase(CLogicalRegs* regs);

    virtual const char* GetPrmName(int index) const;
    virtual const char* GetPrmValue(int index) const;
    // [audio thread] Forwarded to the register file.
    virtual void ProcessFx(const float* input, float* output, long frames, long channels);
    virtual void ProcessFx(const double* input, double* output, long frames);
};
