/*
 * Takes lists of register writes, keeps them in the writer's arrays and passes address and
 * coefficient writes on to hooks. A list transfer runs entry by entry through a Put method and
 * ends in Changed, which publishes at once when no update is open. Between BeginUpdate and
 * EndUpdate publishing waits for the outermost end. The constructor leaves the arrays null with
 * zero counts, so nothing is stored until a derived class supplies them.
 */
#include "LogicalRegs.h"

#include <cstring>

CLogicalRegs::CLogicalRegs()
    : fregs(nullptr), cregs(nullptr), aregs(nullptr), fregCount(0), cregCount(0), aregCount(0), sampleRate(44100),
      sendOff(false), updateDepth(0)
{
}

CLogicalRegs::~CLogicalRegs() {}

void CLogicalRegs::Reinit() {}

long CLogicalRegs::SetSampleRate(uint32_t rate)
{
    // The rate is stored first, so an override of Reinit that asks GetSampleRate sees the new one.
    sampleRate = rate;
    Reinit();
    return 0;
}

uint32_t CLogicalRegs::GetSampleRate() const
{
    return sampleRate;
}

void CLogicalRegs::SetSendOff(bool off)
{
    sendOff = off;
}

bool CLogicalRegs::GetSendOff() const
{
    return sendOff;
}

template <typename T>
void CLogicalRegs::SendEach(uint16_t count, const T* values, const uint16_t* registers,
                            void (CLogicalRegs::*put)(uint16_t, T))
{
    // A null list returns before Changed and so publishes nothing, while a count of 0 with both
    // lists present still does.
    if (!registers || !values)
        return;
    for (uint16_t i = 0; i < count; ++i)
        (this->*put)(registers[i], values[i]);
    Changed();
}

void CLogicalRegs::up_SendAdrs(uint16_t count, const uint32_t* values, const uint16_t* registers)
{
    SendEach(count, values, registers, &CLogicalRegs::PutAdrs);
}

void CLogicalRegs::up_SendCoef(uint16_t count, const int16_t* values, const uint16_t* registers)
{
    SendEach(count, values, registers, &CLogicalRegs::PutCoef);
}

void CLogicalRegs::up_SendFCoef(uint16_t count, const float* values, const uint16_t* registers)
{
    SendEach(count, values, registers, &CLogicalRegs::PutFloat);
}

void CLogicalRegs::up_SendDualCoef(uint16_t count, const int16_t* words, const float* values, const uint16_t* registers)
{
    if (!registers || !words || !values)
        return;
    for (uint16_t i = 0; i < count; ++i) {
        // Both lists share the index i, so each must hold count entries even though one of the two
        // is ignored per register.
        if (IsFloatReg(registers[i]))
            PutFloat(registers[i], values[i]);
        else
            PutCoef(registers[i], words[i]);
    }
    Changed();
}

void CLogicalRegs::PutAdrs(uint16_t reg, uint32_t value)
{
    if (aregs && reg < aregCount)
        aregs[reg] = value;
    // The bound above guards the array alone: a register beyond it still reaches the hook.
    if (GetSendOff())
        up_WriteAdrs1OnSendOff(reg, value);
    else
        up_WriteAdrs1(reg, value);
}

void CLogicalRegs::PutCoef(uint16_t reg, int16_t value)
{
    if (cregs && reg < cregCount)
        cregs[reg] = value;
    if (GetSendOff())
        up_WriteCoef1OnSendOff(reg, value);
    else
        up_WriteCoef1(reg, value);
}

void CLogicalRegs::PutFloat(uint16_t reg, float value)
{
    // Floats have no write hook, so the send-off flag has no effect on them.
    if (fregs && reg < fregCount)
        fregs[reg] = double(value);
}

void CLogicalRegs::up_WriteCoef1(uint16_t, int16_t) {}
void CLogicalRegs::up_WriteAdrs1(uint16_t, uint32_t) {}
void CLogicalRegs::up_WriteCoef1OnSendOff(uint16_t, int16_t) {}
void CLogicalRegs::up_WriteAdrs1OnSendOff(uint16_t, uint32_t) {}

bool CLogicalRegs::IsFloatReg(uint16_t) const
{
    return false;
}

void CLogicalRegs::ProcessFx(const float* input, float* output, long frames, long channels)
{
    if (!input || !output || frames <= 0 || channels <= 0 || input == output)
        return;
    std::memmove(output, input, size_t(frames) * size_t(channels) * sizeof(float));
}

void CLogicalRegs::ProcessFx(const double* input, double* output, long frames)
{
    if (!input || !output || frames <= 0 || input == output)
        return;
    std::memmove(output, input, size_t(frames) * 2 * sizeof(double));
}

uint32_t CLogicalRegs::ExtMemSize() const
{
    return 0;
}

void CLogicalRegs::GetLevelCnt(uint16_t* count) const
{
    if (count)
        *count = 0;
}

void CLogicalRegs::GetSignalLevel(uint16_t, float*) const {}
void CLogicalRegs::up_SendLfo(uint16_t, uint16_t, const void*) {}

void CLogicalRegs::BeginUpdate()
{
    ++updateDepth;
}

void CLogicalRegs::EndUpdate()
{
    // With two nested updates the depth goes 2, 1, 0 and publishing happens at 0. An EndUpdate
    // without a matching begin finds depth 0 and is ignored.
    if (updateDepth > 0 && --updateDepth == 0)
        Publish();
}

void CLogicalRegs::Publish() {}

void CLogicalRegs::Changed()
{
    if (updateDepth == 0)
        Publish();
}
