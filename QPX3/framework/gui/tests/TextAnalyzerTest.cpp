/*
 * Table-driven tests of the real-number and MIDI text analyzers. A row goes through Check, which
 * runs Analysis on a writable copy of the typed text and, for accepted rows, compares the cleaned
 * text and then the number Convert reads from it. Analysis has to come first because it rewrites
 * the buffer that Convert parses.
 */
#include "framework/gui/YTextAnalyzer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Case {
    const char* typed;
    bool accepted;
    float value;        // when accepted
    const char* after;  // the text once analysed (accepted cases)
};

void Check(YTextAnalyzer& analyzer, const Case& c)
{
    // Analysis edits its argument in place, so the literal is copied first. The zero fill keeps
    // the copy terminated, since strncpy writes at most 255 of the 256 bytes.
    char text[256] = {};
    std::strncpy(text, c.typed, 255);
    EXPECT_EQ(analyzer.Analysis(text), c.accepted) << "'" << c.typed << "'";
    // What a rejected text looks like afterwards is left open, so value and after are not compared
    // for such rows.
    if (!c.accepted)
        return;
    EXPECT_STREQ(text, c.after) << "'" << c.typed << "'";
    EXPECT_FLOAT_EQ(analyzer.Convert(text), c.value) << "'" << c.typed << "'";
}

TEST(TextAnalyzer, RealNumbersWithUnits)
{
    const Case kCases[] = {
        {" 1.5 k ", true, 1500.0f, "1.5k"},  // blanks go, k is 1000
        {"1.5\tk", true, 1500.0f, "1.5k"},
        {"2.2n", true, 2.2e-9f, "2.2n"},     // nano
        {"10m", true, 0.01f, "10m"},         // milli
        {"3M", true, 3000000.0f, "3M"},      // mega
        {"-3", true, -3.0f, "-3"},
        {"+.5", true, 0.5f, "+.5"},
        {"5.", true, 5.0f, "5."},
        {"1-2", true, 1.0f, "1-2"},          // the number stops at the second sign
        {"1.2.3", true, 1.2f, "1.2.3"},
        {"--3", true, 0.0f, "--3"},          // nothing readable
        {"k5", false, 0, ""},                // unit letter first
        {"5K", false, 0, ""},                // not a unit
        {"m", false, 0, ""},                 // a unit alone
        {"1e3", false, 0, ""},
        {"12a", false, 0, ""},
        {"", false, 0, ""},
        {"   ", false, 0, ""},
    };
    YTextAnalyzerReal real;
    for (const Case& c : kCases)
        Check(real, c);
}

TEST(TextAnalyzer, MidiNoteNamesAndNumbers)
{
    const Case kCases[] = {
        {"c#3", true, 61.0f, "C#3"},
        {"g8", true, 127.0f, "G8"},
        {"C-2", true, 0.0f, "C-2"},
        {"c 0", true, 24.0f, "C0"},
        {"b-1", true, 23.0f, "B-1"},
        {"60", true, 60.0f, "60"},
        {"10m", true, 0.01f, "10m"},        // still milli, not mega
        {"10M", true, 10000000.0f, "10M"},
        {"g#8", false, 0, ""},              // past the top note
        {"Db3", false, 0, ""},              // flats are not names
        {"h3", false, 0, ""},
    };
    YTextAnalyzerMidi midi;
    for (const Case& c : kCases)
        Check(midi, c);
    // With C-2 as note 0, C3 is 5 * 12 = 60 and A3 lies nine semitones above it, at 69.
    EXPECT_STREQ(kQRP_TextAnalyzerMidi_IsNoteNum[69], "A3");
}

TEST(TextAnalyzer, Helpers)
{
    YTextAnalyzerReal real;
    char text[] = " a b\tc ";
    real.RemoveSpace(text);
    EXPECT_STREQ(text, "abc");
    real.ToUpper(text);
    EXPECT_STREQ(text, "ABC");
    EXPECT_FALSE(real.Analysis(nullptr));
}

} // namespace
