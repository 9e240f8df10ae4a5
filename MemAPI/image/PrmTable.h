// Value texts of the parameter memory: every client shows a parameter the
// way the interface's own display does ("-INF", "L5", "2.24k", "Hall") and
// reads a typed text back into a value the same way.
//
// Pure functions over the item table; no lock. Numbers are read and printed
// in the C locale.
#pragma once

#include <cstdint>
#include <string>

namespace XJ {

// Texts of one kind of parameter: table[i] is the text of value first + i.
struct T_PRM_TEXT {
    const char* const* table;
    int32_t first;
    int32_t count;
};

// The text descriptor of a parameter id; null for ids above 143 and for the
// items without texts (94, 107, 111, 114, 125, 126).
const T_PRM_TEXT* prm(uint16_t id);

// FxRevTime: its texts are computed from the reverb type and room size.
constexpr uint16_t kRevTimeId = 106;

// Texts of the pans and balances, indexed by value minus the minimum (-16).
constexpr int kPanTextCount = 33;
extern const char* const panTable[kPanTextCount];

// "-" followed by the infinity sign.
extern const uint16_t MINUS_INF_MARK[2];
constexpr uint16_t INF_MARK = 0x221E;

// Reverb times in seconds, indexed by the time value (0..70).
constexpr int kReverbTimeCount = 71;
extern const double ReverbTimeTable[kReverbTimeCount];

class prmTable {
public:
    // Text of a value, null when the id is above 143, has no texts or the
    // table has no entry for the value. Not for id 106 (FxRevTime).
    static const char* prmString(uint16_t id, uint32_t value);

    // Reverb-time text for a reverb type (105), room size (111) and time
    // value (106). The text lives in a buffer of the calling thread that the
    // thread's next call overwrites.
    static const char* prmStringRevTime(uint32_t type, uint32_t roomSize, uint32_t time);

    // Value of a text; *ok (may be null) tells whether the text was
    // understood. Not for id 106.
    static uint32_t prmValue(uint16_t id, const uint16_t* text, bool* ok);

    // Value of a reverb-time text for a reverb type and room size.
    static uint32_t prmValueRevTime(uint16_t id, const uint16_t* text, bool* ok, uint32_t type,
                                    uint32_t roomSize);

    // New zero-terminated UTF-16 string (malloc; the receiver frees it) for a
    // display text: "-INF" becomes "-" and the infinity sign, "INF" the sign
    // alone; other texts are widened byte by byte. Null when out of memory.
    static uint16_t* createOLEString(const char* text);

    // Display text of a value as GetStringFromValue gives it: false for an id
    // above 143 or a value outside the item's range (signed items compared
    // signed); the reverb time takes the reverb type and room size given;
    // a value without a table text is written in decimal.
    static bool valueText(uint16_t id, uint32_t value, uint32_t revType, uint32_t roomSize,
                          std::string& text);

    // Value of a text as GetValueFromString reads it, the reverb time against
    // the texts of the reverb type and room size given.
    static uint32_t textValue(uint16_t id, const uint16_t* text, bool* ok, uint32_t revType,
                              uint32_t roomSize);
};

}  // namespace XJ
