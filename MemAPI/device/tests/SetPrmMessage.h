// The bytes of one set-parameter message, as the library writes it and the
// device sends it.
#pragma once

#include "SysExCodec.h"

#include <cstdint>
#include <vector>

inline std::vector<unsigned char> setPrmMessage(uint16_t id, uint16_t ch, uint32_t value, uint16_t flags = 0)
{
    std::vector<unsigned char> msg;
    SysEx::encodeSetPrm(IModelService::PRM_INFO{id, ch, value, flags}, msg);
    return msg;
}
