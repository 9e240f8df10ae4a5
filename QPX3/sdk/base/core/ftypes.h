// Basic types of the plug-in standard, shared by every module and host.
#pragma once

#include <cstdint>

namespace Ostrel {

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef char char8;
// One UTF-16 code unit in host byte order, held signed as the standard has it.
typedef int16 char16;

// The wire and memory form of a 16-byte id.
typedef char TUID[16];

// Result of every interface operation.
typedef int32 ResultCode;
enum : ResultCode {
    noInterface = -1,     // queryInterface does not know the id
    resultOk = 0,
    resultTrue = resultOk,
    resultFalse = 1,      // refused, "no", nothing to do, not found
    invalidArgument = 2,  // null or out-of-range argument
    notImplemented = 3,
    notInitialized = 5,   // the object lacks what it needs
};

// Platform type the SDK's views report: the platform the module was built for.
inline constexpr const char8* kPlatformStringMac = "MAC";
inline constexpr const char8* kPlatformStringLinux = "LINUX";
inline constexpr const char8* kPlatformString = kPlatformStringLinux;

} // namespace Ostrel
