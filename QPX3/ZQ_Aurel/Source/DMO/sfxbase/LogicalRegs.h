// CLogicalRegs: the register file of an effect machine. The coefficient
// calculator writes float, coefficient and address registers through the
// transfer operations; a derived machine runs its program over them. On its
// own it is a do-nothing machine whose processing copies input to output.
//
// Threads: the transfer operations, Reinit and SetSampleRate run on the
// thread that sets parameters; ProcessFx on the audio thread. Register
// writes go to the writer's copy; the machine publishes a consistent copy
// when an update ends (EndUpdate, or after each transfer outside one) and
// the audio thread takes it at the start of its next block.
#pragma once

#include <cstdint>

class CLogicalRegs {
public:
    CLogicalRegs();
    virtual ~CLogicalRegs();

    // Clears the machine's memory and state words; registers stay.
    virtual void Reinit();
    // Stores the rate and calls Reinit; 0.
    virtual long SetSampleRate(uint32_t rate);
    virtual uint32_t GetSampleRate() const;
    virtual void SetSendOff(bool off);
    virtual bool GetSendOff() const;
    virtual void up_SendAdrs(uint16_t count, const uint32_t* values, const uint16_t* registers);
    virtual void up_SendCoef(uint16_t count, const int16_t* values, const uint16_t* registers);
    virtual void up_SendFCoef(uint16_t count, const float* values, const uint16_t* registers);
    virtual void up_SendDualCoef(uint16_t count, const int16_t* words, const float* values, const uint16_t* registers);
    // Hooks for a machine that forwards register writes to hardware.
    virtual void up_WriteCoef1(uint16_t reg, int16_t value);
    virtual void up_WriteAdrs1(uint16_t reg, uint32_t value);
    virtual void up_WriteCoef1OnSendOff(uint16_t reg, int16_t value);
    virtual void up_WriteAdrs1OnSendOff(uint16_t reg, uint32_t value);
    virtual bool IsFloatReg(uint16_t reg) const;
    // [audio thread] frames x channels floats.
    virtual void ProcessFx(const float* input, float* output, long frames, long channels);
    // [audio thread] frames interleaved (left, right) pairs.
    virtual void ProcessFx(const double* input, double* output, long frames);
    virtual uint32_t ExtMemSize() const;
    virtual void GetLevelCnt(uint16_t* count) const;
    virtual void GetSignalLevel(uint16_t count, float* levels) const;
    virtual void up_SendLfo(uint16_t index, uint16_t count, const void* data);

    // Brackets a group of transfers that the audio thread must see
    // together (nesting allowed); the last EndUpdate publishes them.
    void BeginUpdate();
    void EndUpdate();

protected:
    // [parameter thread] Makes the writer's registers visible to the audio
    // thread. Nothing in the base.
    virtual void Publish();
    void Changed();

    // The writer's copy of the derived machine's registers (empty here).
    double* fregs;
    int16_t* cregs;
    uint32_t* aregs;
    uint16_t fregCount;
    uint16_t cregCount;
    uint16_t aregCount;

private:
    CLogicalRegs(const CLogicalRegs&) = delete;
    CLogicalRegs& operator=(const CLogicalRegs&) = delete;

    // One register of a transfer: the writer's copy (a register beyond the
    // machine's file is skipped), then the write hook for coefficients and
    // addresses.
    void PutAdrs(uint16_t reg, uint32_t value);
    void PutCoef(uint16_t reg, int16_t value);
    void PutFloat(uint16_t reg, float value);
    // A transfer of one kind: each register through put, then one publish;
    // a null list does nothing.
    template <typename T>
    void SendEach(uint16_t count, const T* values, const uint16_t* registers, void (CLogicalRegs::*put)(uint16_t, T));

    uint32_t sampleRate;
    bool sendOff;
    int updateDepth;
};

// Brackets the transfers of one scope.
class CRegsUpdate {
public:
    explicit CRegsUpdate(CLogicalRegs* regs) : regs(regs)
    {
        if (regs)
            regs->BeginUpdate();
    }
    ~CRegsUpdate()
    {
        if (regs)
            regs->EndUpdate();
    }
    CRegsUpdate(const CRegsUpdate&) = delete;
    CRegsUpdate& operator=(const CRegsUpdate&) = delete;

private:
    CLogicalRegs* regs;
};
