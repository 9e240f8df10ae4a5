// Plain records and categories shared by the parameter-memory interface,
// its store and its clients. Layouts are binary contracts across modules.
#pragma once

#include <cstddef>
#include <cstdint>

// One parameter setting of a list (morph data, strip data files). A record
// whose prmId is 0xFFFF (or more) ends the list; its value is then a flag.
struct T_SMD_PRMINFO {
    uint16_t prmId;
    uint16_t index;  // element of an array item (names, ids), else 0
    uint32_t value;
    uint16_t channel;
};
static_assert(sizeof(T_SMD_PRMINFO) == 12, "T_SMD_PRMINFO layout");
static_assert(offsetof(T_SMD_PRMINFO, prmId) == 0 && offsetof(T_SMD_PRMINFO, index) == 2 &&
                  offsetof(T_SMD_PRMINFO, value) == 4 && offsetof(T_SMD_PRMINFO, channel) == 8,
              "T_SMD_PRMINFO offsets");

constexpr uint16_t SMD_PRMINFO_END = 0xFFFF;

// Effect type of a channel insert. Only the channel strip exists.
enum SMD_FX_TYPE_CATEGORY : int32_t {
    SMD_FX_TYPE_CHANNEL_STRIP = 0,
};

// Where a channel strip is inserted: 0 pre-fader (ChFxInsPrePatch), any
// other value post-fader (ChFxInsPostPatch).
enum SMD_FX_INSERT_POINT_CATEGORY : int32_t {
    SMD_FX_INSERT_PRE = 0,
    SMD_FX_INSERT_POST = 1,
};
static_assert(sizeof(SMD_FX_TYPE_CATEGORY) == 4 && sizeof(SMD_FX_INSERT_POINT_CATEGORY) == 4,
              "categories travel as 32-bit ints");
