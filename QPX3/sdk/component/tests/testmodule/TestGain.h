// The test module "QPX Test Gain": a stereo gain with a mode switch, a bypass
// and a peak meter, made of the SDK's component classes. Shared by the
// module and the tests that drive it.
#pragma once

#include "sdk/base/core/funknown.h"

namespace testgain {

using namespace Ostrel;

inline const FUID kProcessorClass(0xA0273CC9, 0x9D694EF5, 0xA16060B2, 0x60B23729);
inline const FUID kControllerClass(0x36C6BB97, 0x0BAC4AFA, 0xBA330588, 0xA47D3E86);
inline constexpr const char* kProcessorName = "QPX Test Gain";
inline constexpr const char* kControllerName = "QPX Test Gain Controller";

enum ParamIds : uint32 {
    kGainId = 0,    // linear gain 0..2, normalized = gain / 2
    kModeId = 1,    // "Normal", "Invert", "Mute"
    kBypassId = 2,  // on/off
    kPeakId = 100,  // output: the peak of the last block (0..1)
};
enum Modes : int32 { kNormal = 0, kInvert = 1, kMute = 2 };

// The processor's state: "QTG1", then the gain (64-bit float), the mode and
// the bypass (32-bit integers), little-endian.
inline constexpr const char* kStateTag = "QTG1";
inline constexpr int32 kStateSize = 20;
// The controller's own state: "QTC1", then the editor's width and height
// (32-bit integers).
inline constexpr const char* kControllerStateTag = "QTC1";

inline constexpr int32 kEditorWidth = 320;
inline constexpr int32 kEditorHeight = 200;

} // namespace testgain

// What the module reports to tests (exported C functions).
extern "C" {
typedef int (*QpxGainTestLogFunction)(char* out, int size);  // the event log, one event a line
typedef void (*QpxGainTestClearFunction)();
typedef int (*QpxGainTestCountFunction)();
}
