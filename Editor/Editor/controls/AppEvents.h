// Numbers of the application's own Qt events, one place for all so that no
// two events share a number.
#pragma once

#include <QEvent>

namespace NS_AppEvents {

constexpr QEvent::Type type(int n) { return static_cast<QEvent::Type>(n); }

constexpr QEvent::Type kEditorUpdate = type(1000);      // effect editor library: repaint wanted
constexpr QEvent::Type kFxParamChange = type(1001);     // effect window parameter change
constexpr QEvent::Type kDeviceGranted = type(1003);     // hand-over: device ours
constexpr QEvent::Type kDeviceTaken = type(1004);       // hand-over: device taken away
constexpr QEvent::Type kParamChange = type(1005);       // a control's parameter changed
constexpr QEvent::Type kMeter = type(1006);             // meter pairs waiting
constexpr QEvent::Type kStatusFunction = type(1007);    // status: value reported
constexpr QEvent::Type kDeviceNotGranted = type(1008);  // hand-over: device refused
constexpr QEvent::Type kStatusVersion = type(1010);     // status: versions arrived
constexpr QEvent::Type kDevicePresent = type(1012);     // status: 1 present, 0 gone
constexpr QEvent::Type kSampleRate = type(1013);        // status: rate index 0..3
constexpr QEvent::Type kAboutVersions = type(1014);     // about view: version texts stored
constexpr QEvent::Type kWriteFailed = type(1015);       // status: writes to the device were lost

}  // namespace NS_AppEvents
