#include "UpApf.h"

#include "LogicalRegs.h"

int32_t CUpApf::up_SetApfC(int16_t g, int16_t v, UP_SET_APFC* out)
{
    if (g == 16384) {
        if (out) {
            out->c[0] = 16384;
            out->c[1] = 0;
            out->c[2] = 0;
            out->c[3] = v;
        }
        return 16384;
    }
    const int16_t a = int16_t(g < 0 ? -g : g);
    if (out) {
        out->c[0] = g;
        out->c[1] = int16_t(16384 - a);
        out->c[2] = int16_t(16384 + a);
        out->c[3] = v;
    }
    return 16384 + a;
}

void up_fSetApfC(int16_t g, int16_t v, UP_SET_FAPFC* out)
{
    UP_SET_APFC w;
    CUpApf::up_SetApfC(g, v, &w);
    if (out)
        for (int i = 0; i < 4; ++i)
            out->c[i] = float(w.c[i]) / 32768.0f;
}

void CUpApf::up_SendApfC(CLogicalRegs* regs, const uint16_t* registers, int16_t g, int16_t v)
{
    UP_SET_APFC w;
    up_SetApfC(g, v, &w);
    up_SendApfCP(regs, registers, &w);
}

void CUpApf::up_SendApfCP(CLogicalRegs* regs, const uint16_t* registers, const UP_SET_APFC* quadruple)
{
    if (regs && quadruple)
        regs->up_SendCoef(4, quadruple->c, registers);
}
