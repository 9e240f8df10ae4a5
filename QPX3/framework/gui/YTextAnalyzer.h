// Checks and converts the text a user types into a text edit. Analysis may
// rewrite the text in place (blanks removed); Convert reads the value in the
// parameter's own unit. Pure functions over the buffer.
#pragma once

// The characters of a number, and the unit letters that may end one:
// n nano, m milli, k kilo, M mega.
extern const char kQRP_TextAnalyzerReal_IsDigit[];
extern const char kQRP_TextAnalyzerReal_IsLabel[];
// "C-2" (0) .. "G8" (127), sharps only.
extern const char* const kQRP_TextAnalyzerMidi_IsNoteNum[128];

class YTextAnalyzer {
public:
    virtual ~YTextAnalyzer() = default;
    virtual bool Analysis(char* text) = 0;
    virtual float Convert(const char* text) = 0;

    // Deletes every blank (space, tab) in place.
    void RemoveSpace(char* text);
    void ToUpper(char* text);
};

// A number with an optional unit letter at the end. Signs and points are
// only checked as characters; the number read stops where it stops parsing.
class YTextAnalyzerReal : public YTextAnalyzer {
public:
    bool Analysis(char* text) override;
    float Convert(const char* text) override;
};

// A MIDI note name in any case ("c#3" is 61), or a number as above. Unit
// letters keep their case: "10m" is milli, "10M" mega.
class YTextAnalyzerMidi : public YTextAnalyzerReal {
public:
    bool Analysis(char* text) override;
    float Convert(const char* text) override;
};
