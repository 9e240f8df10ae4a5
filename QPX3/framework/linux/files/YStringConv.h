// UTF-8 <-> UTF-16 for the drawing back-end and callers that need UTF-16.
#pragma once

typedef unsigned short UniChar;

// UTF-16 of a UTF-8 text. Text that is not valid UTF-8 (or null) leaves the
// object empty: length 0, no buffer.
class CStringToUniCharacters {
public:
    explicit CStringToUniCharacters(const char* text);
    virtual ~CStringToUniCharacters();

    long GetLength() const { return length; }
    // length units and a 0 terminator; null when empty.
    const UniChar* GetUniCharacters() const { return buffer; }

private:
    CStringToUniCharacters(const CStringToUniCharacters&) = delete;
    CStringToUniCharacters& operator=(const CStringToUniCharacters&) = delete;
    long length;
    UniChar* buffer;
};

// UTF-8 of at most 1024 UTF-16 units, normalised to the composed form (NFC).
// Unpaired surrogates become U+FFFD.
class UniCharactersToCString {
public:
    enum { kMaxLength = 1024 };

    UniCharactersToCString(const UniChar* text, unsigned long count);
    virtual ~UniCharactersToCString();

    // UTF-16 units after normalisation.
    long GetLength() const { return length; }
    // Terminated UTF-8 in 3 x length + 3 bytes; null when empty.
    const char* GetCString() const { return buffer; }

private:
    UniCharactersToCString(const UniCharactersToCString&) = delete;
    UniCharactersToCString& operator=(const UniCharactersToCString&) = delete;
    long length;
    char* buffer;
};
