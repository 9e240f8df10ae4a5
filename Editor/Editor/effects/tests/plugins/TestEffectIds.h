// What the tests know of their effect editor libraries: class ids, editor
// sizes and the parameter each component's state holds.
#pragma once

#include "ItemIds.h"

#include "sdk/base/core/funknown.h"

#include <QSize>

#include <cstdint>

namespace zqtest_fx {

inline Ostrel::FUID chStripMonoId() { return Ostrel::FUID(0x5A515443, 0x484D4F4E, 0x4F000000, 0x00000001); }
inline Ostrel::FUID chStripStereoId() { return Ostrel::FUID(0x5A515443, 0x48535445, 0x52454F00, 0x00000002); }
// Hall, room and plate.
inline Ostrel::FUID reverbId(int type) { return Ostrel::FUID(0x5A515452, 0x45564552, 0x42000000, 0x10u + type); }

// FxCompDrive on the DSP unit, FxRevTime on channel 0.
constexpr uint16_t kChStripStatePrm = FxCompDrive;
constexpr uint16_t kReverbStatePrm = FxRevTime;

// Channel strip "A" and "B" (two libraries of one type); hall and room
// reverbs. There is no plate library.
inline QSize chStripSize(int variant) { return variant == 1 ? QSize(520, 330) : QSize(600, 350); }
inline QSize reverbSize(int type) { return type == 0 ? QSize(300, 200) : QSize(500, 320); }

}  // namespace zqtest_fx
