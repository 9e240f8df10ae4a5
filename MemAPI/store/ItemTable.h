// The parameter item table: one descriptor per device parameter (ids
// 0..143), with its type, range, default, channel array and place in the
// memory image. Static, read-only data; the ids are fixed because data
// images, device messages and stored client settings carry them.
#pragma once

#include "ItemIds.h"
#include "Mixer.h"

#include <cstddef>
#include <cstdint>

constexpr uint16_t SMD_ITEM_NUM = 144;
constexpr uint16_t SMD_ITEM_MAX = SMD_ITEM_NUM - 1;
constexpr uint16_t SMD_NO_LINK = 0xFFFF;   // linkUid of every item
constexpr uint16_t SMD_ALL_CH = 0xFFFF;    // channel: every member of the item's channel array

// `type`: low byte the width in bytes, high byte the kind.
enum : uint16_t {
    SMD_KIND_SIGNED = 0,
    SMD_KIND_UNSIGNED = 1,
    SMD_KIND_BITFIELD = 2,

    SMD_TYPE_INT8 = 0x0001,
    SMD_TYPE_INT16 = 0x0002,
    SMD_TYPE_INT32 = 0x0004,
    SMD_TYPE_UINT8 = 0x0101,
    SMD_TYPE_UINT16 = 0x0102,
    SMD_TYPE_UINT32 = 0x0104,
};

// `arraySize`: bit 15 set makes the item an array of (arraySize & 0x7FFF)
// elements; non-array items hold 1.
constexpr uint16_t SMD_ARRAY_FLAG = 0x8000;

// `chArrayKind`: the channel array an item belongs to.
enum T_SMD_STRARY_KIND : uint32_t {
    SMD_STRARY_NONE = 0,        // the item exists once
    SMD_STRARY_INPUT = 1,       // 28 input channels
    SMD_STRARY_STRIP = 2,       // 8 channel strips
    SMD_STRARY_HEADAMP = 3,     // 4 head amps
    SMD_STRARY_MORPH = 4,       // 72 morph points
    SMD_STRARY_MORPHSYS = 5,    // 8 morph systems
};

// `relGroup`: 0 none, -1 a special relation of the item itself, else a mask
// of the relation rules.
constexpr int32_t SMD_RELGROUP_NONE = 0;
constexpr int32_t SMD_RELGROUP_SPECIAL = -1;
constexpr int32_t SMD_RELGROUP_SOLO = 2;
constexpr int32_t SMD_RELGROUP_DIO = 4;

// Consumers of change marks: bit n is consumer n. The interface reads
// consumer 3; the store itself is consumer 5; writes derived by a rule or a
// channel link leave out consumer 4.
constexpr uint32_t SMD_TASK_IF = 3;
constexpr uint32_t SMD_TASK_DERIVED = 4;
constexpr uint32_t SMD_TASK_OWN = 5;
constexpr uint32_t SMD_TASK_MASK = 0x38;
constexpr uint32_t SMD_EXCEPT_DERIVED = 1u << SMD_TASK_DERIVED;  // 16

// Memory blocks (`block`).
enum : uint32_t {
    SMD_BLOCK_CH_A = 0x00001,       // input channel fields 0-6
    SMD_BLOCK_CH_B = 0x00002,       // input channel fields 7-24
    SMD_BLOCK_DAW = 0x00100,
    SMD_BLOCK_STRIP = 0x00200,
    SMD_BLOCK_REV = 0x00400,
    SMD_BLOCK_MASTER = 0x00800,
    SMD_BLOCK_PATCH = 0x01000,
    SMD_BLOCK_HEADAMP = 0x02000,
    SMD_BLOCK_SYSTEM = 0x10000,
    SMD_BLOCK_MORPH = 0x20000,
    SMD_BLOCK_MORPHSYS = 0x40000,
};

// A limit or default, read as signed or unsigned by the item's type.
union T_SMD_VALUE {
    int32_t SLNG;
    uint32_t ULNG;
};

struct T_SMD_ITEM {
    uint16_t uid;           // the parameter id, equal to the index in smdItemTbl
    uint16_t linkUid;       // SMD_NO_LINK
    uint16_t type;          // SMD_TYPE_*
    uint16_t arraySize;     // SMD_ARRAY_FLAG | count, or 1
    uint32_t chArrayKind;   // T_SMD_STRARY_KIND
    int32_t relGroup;       // SMD_RELGROUP_*
    uint32_t taskMask;      // SMD_TASK_MASK
    uint32_t block;         // SMD_BLOCK_*
    T_SMD_VALUE max;
    T_SMD_VALUE min;
    T_SMD_VALUE def;
    const void* address;    // channel 0, element 0, within gl_mixer
    const char* name;
};

// One channel array: its kind, member count and stride (the size of one
// member's record). smdStrAryTbl ends with a row of kind 0.
struct T_SMD_STRARY {
    uint32_t kind;
    uint32_t num;
    uint32_t size;
};

extern const T_SMD_ITEM smdItemTbl[SMD_ITEM_NUM];
extern const T_SMD_STRARY smdStrAryTbl[];

// The 17 morph-controlled strip items (85-93, 96-103) in order; their
// morph-point counterparts are 127-143 in the same order.
constexpr int SMD_MORPH_PRM_NUM = 17;
extern const uint16_t smdMorphStripItemTbl[SMD_MORPH_PRM_NUM];
extern const uint16_t smdMorphPointItemTbl[SMD_MORPH_PRM_NUM];

// Table helpers. Every one takes any id: ids above 143 give null, false or 0.
const T_SMD_ITEM* smd_GetItem(uint16_t id);
inline uint32_t smd_ValueWidth(const T_SMD_ITEM& item) { return item.type & 0xFFu; }
inline uint32_t smd_ValueKind(const T_SMD_ITEM& item) { return item.type >> 8; }
// Signed 8, 16 or 32 bits; every other type is unsigned.
inline bool smd_IsSigned(const T_SMD_ITEM& item)
{
    return item.type == SMD_TYPE_INT8 || item.type == SMD_TYPE_INT16 || item.type == SMD_TYPE_INT32;
}
inline bool smd_IsArray(const T_SMD_ITEM& item) { return (item.arraySize & SMD_ARRAY_FLAG) != 0; }
// Elements per channel: the array size, or 1.
inline uint32_t smd_ElementCount(const T_SMD_ITEM& item)
{
    return smd_IsArray(item) ? (item.arraySize & 0x7FFFu) : 1u;
}
// The channel array of a kind (null for 0 or an unknown kind).
const T_SMD_STRARY* smd_GetStrAry(uint32_t kind);
// Members of the item's channel array, 1 for an item without one.
uint32_t smd_GetChNum(const T_SMD_ITEM& item);
// Offset of the item's channel 0, element 0 within T_MIXER.
size_t smd_ItemOffset(const T_SMD_ITEM& item);

// Offset within T_MIXER of the value (id, channel, element), checked as every
// store access is: 0, 0x80000007 for no such item, 0x80000000 for a channel or
// element out of range. An element on a non-array item is ignored.
int32_t smd_GetValueOffset(uint16_t id, uint16_t channel, uint16_t element, size_t* offset);
