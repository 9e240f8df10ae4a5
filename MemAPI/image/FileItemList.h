// Item lists of the data images: which items, for how many channels, an
// image holds and in which order.
#pragma once

#include <cstdint>

// One row of an item list. kind 1: the item `uid`; kind with bit 31 set: a
// repeat marker, the items after it are written for (kind & 0xFFFF) channels;
// kind 0 ends the list.
struct T_FILE_ITEM {
    uint32_t kind;
    uint16_t uid;
};

constexpr uint32_t kFileItemEnd = 0;
constexpr uint32_t kFileItemOne = 1;
constexpr uint32_t kFileItemRepeat = 0x80000000u;

inline bool smd_IsRepeatRow(const T_FILE_ITEM& row) { return (row.kind & kFileItemRepeat) != 0; }
inline uint16_t smd_RepeatCount(const T_FILE_ITEM& row) { return static_cast<uint16_t>(row.kind & 0xFFFF); }

// Data names of the images.
constexpr const char* kDataNameCurrentScene = "CurrentScene";
constexpr const char* kDataNameAll = "All";
constexpr const char* kDataNameMorphingTable = "MorphingTable";

extern const T_FILE_ITEM fileItemMemoryTbl_CurrentScene[];  // "CurrentScene"
extern const T_FILE_ITEM fileItemMemoryTbl_AllData[];       // "All"
extern const T_FILE_ITEM morphfileItemMemoryTbl[];          // "MorphingTable"
extern const T_FILE_ITEM fileItemMemoryTbl_CustomPane[];    // "CurrentScene" of the custom pane

// Whether an item is a scene parameter: one the "CurrentScene" list names.
bool smd_IsScenePrm(uint16_t uid);
