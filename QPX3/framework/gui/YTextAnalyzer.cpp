/*
 * Turns typed text into a float in two steps: Analysis strips blanks and accepts or rejects the
 * characters, then Convert reads the value. Convert does no checking or stripping of its own, so
 * it should get the buffer that Analysis has already rewritten. The MIDI analyzer tries the note
 * table first and falls back to the real-number rules for everything else. No state is kept
 * between calls.
 */
#include "framework/gui/YTextAnalyzer.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <string>

const char kQRP_TextAnalyzerReal_IsDigit[] = "+-0123456789.";
const char kQRP_TextAnalyzerReal_IsLabel[] = "nmkM";

const char* const kQRP_TextAnalyzerMidi_IsNoteNum[128] = {
    "C-2", "C#-2", "D-2", "D#-2", "E-2", "F-2", "F#-2", "G-2", "G#-2", "A-2", "A#-2", "B-2",
    "C-1", "C#-1", "D-1", "D#-1", "E-1", "F-1", "F#-1", "G-1", "G#-1", "A-1", "A#-1", "B-1",
    "C0", "C#0", "D0", "D#0", "E0", "F0", "F#0", "G0", "G#0", "A0", "A#0", "B0",
    "C1", "C#1", "D1", "D#1", "E1", "F1", "F#1", "G1", "G#1", "A1", "A#1", "B1",
    "C2", "C#2", "D2", "D#2", "E2", "F2", "F#2", "G2", "G#2", "A2", "A#2", "B2",
    "C3", "C#3", "D3", "D#3", "E3", "F3", "F#3", "G3", "G#3", "A3", "A#3", "B3",
    "C4", "C#4", "D4", "D#4", "E4", "F4", "F#4", "G4", "G#4", "A4", "A#4", "B4",
    "C5", "C#5", "D5", "D#5", "E5", "F5", "F#5", "G5", "G#5", "A5", "A#5", "B5",
    "C6", "C#6", "D6", "D#6", "E6", "F6", "F#6", "G6", "G#6", "A6", "A#6", "B6",
    "C7", "C#7", "D7", "D#7", "E7", "F7", "F#7", "G7", "G#7", "A7", "A#7", "B7",
    "C8", "C#8", "D8", "D#8", "E8", "F8", "F#8", "G8",
};

namespace {

// strchr also finds the terminator of the set, so a zero character has to be ruled out first.
bool OneOf(char c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }

// The number at the start of the text, as the C library reads a decimal
// number but always with a point: an optional sign, digits, one point,
// digits. Nothing readable gives 0.
double LeadingNumber(const char* text)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const char* start = p;
    while (std::isdigit(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '.') {
        ++p;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
    }
    std::string digits(start, p);
    // A lone sign or point ends up here, as does text that starts with a letter.
    if (digits.empty() || digits == ".")
        return 0.0;
    if (digits.front() == '.')
        digits.insert(digits.begin(), '0');
    double value = 0.0;
    // from_chars ignores the locale, so the point works even where the C library would expect a
    // comma.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return negative ? -value : value;
}

// The index in the table is the note number, so "c#3" gives 61. The whole text must match, blanks
// included; -1 means it is not a note.
long NoteNumber(const char* text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (long i = 0; i < 128; ++i)
        if (upper == kQRP_TextAnalyzerMidi_IsNoteNum[i])
            return i;
    return -1;
}

} // namespace

void YTextAnalyzer::RemoveSpace(char* text)
{
    if (!text)
        return;
    // out never gets ahead of in, so the text can be compacted within its own buffer.
    char* out = text;
    for (const char* in = text; *in; ++in)
        if (*in != ' ' && *in != '\t')
            *out++ = *in;
    *out = 0;
}

void YTextAnalyzer::ToUpper(char* text)
{
    if (!text)
        return;
    // The cast matters because toupper is undefined for negative char values other than EOF.
    for (char* p = text; *p; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}

// Looks at characters, not at their order: "1-2" passes and Convert then reads 1.
bool YTextAnalyzerReal::Analysis(char* text)
{
    if (!text)
        return false;
    RemoveSpace(text);
    const size_t n = std::strlen(text);
    if (n == 0)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (OneOf(text[i], kQRP_TextAnalyzerReal_IsDigit))
            continue;
        // A unit letter counts only at the very end and after at least one other character: "10k"
        // passes, "k" and "1k5" do not.
        if (i == n - 1 && n >= 2 && OneOf(text[i], kQRP_TextAnalyzerReal_IsLabel))
            continue;
        return false;
    }
    return true;
}

float YTextAnalyzerReal::Convert(const char* text)
{
    if (!text || !*text)
        return 0.0f;
    double unit = 1.0;
    // Only the last character picks the unit, and LeadingNumber stops before it: "2.5k" is 2.5
    // times 1000, or 2500.
    switch (text[std::strlen(text) - 1]) {
    case 'M': unit = 1000000.0; break;
    case 'k': unit = 1000.0; break;
    case 'm': unit = double(0.001f); break;
    case 'n': unit = double(1e-9f); break;
    default: break;
    }
    return static_cast<float>(LeadingNumber(text) * unit);
}

bool YTextAnalyzerMidi::Analysis(char* text)
{
    if (!text)
        return false;
    RemoveSpace(text);
    // Upper case is applied only once the text is known to be a note; doing it earlier would turn
    // "10m" into "10M".
    if (NoteNumber(text) >= 0) {
        ToUpper(text);
        return true;
    }
    return YTextAnalyzerReal::Analysis(text);
}

float YTextAnalyzerMidi::Convert(const char* text)
{
    if (!text)
        return 0.0f;
    // Notes and numbers cannot be confused, since every note name starts with a letter: "C3" gives
    // 60, "3" gives 3.
    const long note = NoteNumber(text);
    if (note >= 0)
        return static_cast<float>(note);
    return YTextAnalyzerReal::Convert(text);
}
