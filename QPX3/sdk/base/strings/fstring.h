// The SDK's strings: the view ConstString and the owning String. A string
// holds 8-bit or 16-bit text (see ftypes.h: char16 is a UTF-16 unit) and is
// always terminated by a 0 character.
//
// Width rule: when two texts of an operation differ in width, the 8-bit one
// is widened with code page 0 first; an editing operation on an 8-bit string
// with a 16-bit argument widens the string itself. A String read in the other
// width (text8, text16, getChar8, getChar16) converts its stored text.
#pragma once

#include "sdk/base/core/funknown.h"
#include "sdk/base/strings/platformstring.h"

#include <cstdarg>

namespace Ostrel {

class FVariant;
class IAttributes;
class IStringResult;
class String;

enum CompareMode : int32 { caseSensitive = 0, caseInsensitive = 1 };

enum UnicodeNormalization : int32 {
    normalizationC = 0,
    normalizationD = 1,
    normalizationKC = 2,
    normalizationKD = 3,
};

// Code pages of the width conversions: 0 the system default (Mac Roman),
// 2 Mac Roman, 932 Shift-JIS, 1252 Windows Latin-1, 10029 Mac Central
// European Roman, 65001 UTF-8, any other US-ASCII.
enum : uint32 { kDefaultSystemEncoding = 0, kCP_UTF8 = 65001 };

extern const char8* const kEmptyString8;
// The pool's 16-bit copy of the empty text (valid at any time, even while
// modules load).
const char16* emptyString16();

class ConstString {
public:
    ConstString() : buffer(nullptr), len(0), isWide(1) {}
    // A view on text up to its terminator (or on length characters).
    ConstString(const char8* text, int32 length = -1);
    ConstString(const char16* text, int32 length = -1);
    // The same text starting offset characters later (offset is limited to
    // the length).
    ConstString(const ConstString& text, int32 offset, int32 length = -1);
    // A view on the text of a variant that holds 8-bit or 16-bit text only.
    ConstString(const FVariant& var);
    ConstString(const ConstString& other) = default;
    ConstString& operator=(const ConstString& other) = default;

    virtual ~ConstString() {}
    virtual int32 length() const { return int32(len); }
    // The text when the view is of that width and not null, else the empty
    // text; no conversion.
    virtual const char8* text8() const;
    virtual const char16* text16() const;
    virtual const char16* text() const { return text16(); }
    virtual const void* ptr() const { return buffer; }
    // The character at index, or 0 beyond the end or in the other width.
    virtual char8 getChar8(uint32 index) const;
    virtual char16 getChar16(uint32 index) const;
    // A new platform string with the text; the caller releases it.
    virtual PlatformStringRef toCFStringRef(uint32 encoding = kPlatformEncodingDefault,
                                            bool mutableCopy = false) const;

    bool isWideString() const { return isWide != 0; }
    bool isEmpty() const { return buffer == nullptr || len == 0; }
    // True when every character is below 128; 16-bit units from 0x8000 up are
    // not ASCII.
    bool isAsciiString() const;

    bool extract(String& out, uint32 index, int32 n = -1) const;
    int32 copyTo8(char8* out, uint32 index = 0, int32 n = -1) const;
    int32 copyTo16(char16* out, uint32 index = 0, int32 n = -1) const;
    int32 copyTo(char16* out, uint32 index = 0, int32 n = -1) const { return copyTo16(out, index, n); }
    void copyTo(IStringResult* result) const;
    // The variant becomes a non-owning reference to the text.
    void toVariant(FVariant& var) const;

    // 8-bit text (null: empty) to 16 bits: the units written including the
    // terminator, or 0 when the text is not text of the code page; a null
    // out only counts.
    static int32 multiByteToWideString(char16* out, const char8* in, int32 outSize,
                                       uint32 codePage = kDefaultSystemEncoding);
    // 16-bit text to 8 bits (what the code page cannot hold becomes '?'):
    // with a null out the most bytes the text may need; otherwise the bytes
    // written plus 1, or 0 when nothing was converted.
    static int32 wideStringToMultiByte(char8* out, const char16* in, int32 outSize,
                                       uint32 codePage = kDefaultSystemEncoding);

    // Character classes and case.
    static bool isCharSpace(char8 c);
    static bool isCharSpace(char16 c);
    static bool isCharAlpha(char8 c);
    static bool isCharAlpha(char16 c);
    static bool isCharAlphaNum(char8 c);
    static bool isCharAlphaNum(char16 c);
    static bool isCharDigit(char8 c);
    static bool isCharDigit(char16 c);
    static bool isCharAscii(char8 c);
    static bool isCharAscii(char16 c);
    static char8 toLower(char8 c);
    static char16 toLower(char16 c);
    static char8 toUpper(char8 c);
    static char16 toUpper(char16 c);

    bool isDigit(uint32 index) const;
    bool testChar8(uint32 index, char8 c) const;
    bool testChar16(uint32 index, char16 c) const;
    bool testChar(uint32 index, char8 c) const { return testChar8(index, c); }
    bool testChar(uint32 index, char16 c) const { return testChar16(index, c); }

    // Comparison.
    int32 compareAt(uint32 index, const ConstString& other, int32 n = -1,
                    CompareMode mode = caseSensitive) const;
    int32 compare(const ConstString& other, CompareMode mode = caseSensitive) const
    {
        return compareAt(0, other, -1, mode);
    }
    int32 naturalCompare(const ConstString& other, CompareMode mode = caseSensitive) const;
    int32 getFirstDifferent(const ConstString& other, CompareMode mode = caseSensitive) const;
    static int32 strnatcmp8(const char8* a, const char8* b, bool caseSensitive = true);
    static int32 strnatcmp16(const char16* a, const char16* b, bool caseSensitive = true);
    static int32 strnicmp16(const char16* a, const char16* b, uint32 n);

    // Searching.
    int32 findNext(int32 start, const ConstString& other, int32 n = -1,
                   CompareMode mode = caseSensitive) const;
    int32 findNext(int32 start, char8 c, CompareMode mode = caseSensitive) const;
    int32 findNext(int32 start, char16 c, CompareMode mode = caseSensitive) const;
    int32 findFirst(const ConstString& other, CompareMode mode = caseSensitive) const
    {
        return findNext(0, other, -1, mode);
    }
    int32 findPrev(int32 start, const ConstString& other, int32 n = -1,
                   CompareMode mode = caseSensitive) const;
    int32 findPrev(int32 start, char8 c, CompareMode mode = caseSensitive) const;
    int32 findPrev(int32 start, char16 c, CompareMode mode = caseSensitive) const;
    int32 countOccurences(char8 c, uint32 start, CompareMode mode = caseSensitive) const;
    int32 countOccurences(char16 c, uint32 start, CompareMode mode = caseSensitive) const;
    // Index of the first digit of the digits that end the text; -1 when it
    // does not end in a digit or (width not 0) the run is not width digits.
    int32 getTrailingNumberIndex(uint32 width = 0) const;

    // Reading numbers. With scanToEnd the reader moves on one character at a
    // time until a number reads or the text ends. False leaves value as it was.
    static bool scanInt64_8(const char8* text, int64& value, bool scanToEnd = true);
    static bool scanUInt64_8(const char8* text, uint64& value, bool scanToEnd = true);
    static bool scanHex_8(const char8* text, uint8& value, bool scanToEnd = true);
    static bool scanInt64_16(const char16* text, int64& value, bool scanToEnd = true);
    static bool scanUInt64_16(const char16* text, uint64& value, bool scanToEnd = true);
    static bool scanHex_16(const char16* text, uint8& value, bool scanToEnd = true);
    static bool scanInt64(const char16* text, int64& value, bool scanToEnd = true)
    {
        return scanInt64_16(text, value, scanToEnd);
    }
    static bool scanUInt64(const char16* text, uint64& value, bool scanToEnd = true)
    {
        return scanUInt64_16(text, value, scanToEnd);
    }
    static bool scanHex(const char16* text, uint8& value, bool scanToEnd = true)
    {
        return scanHex_16(text, value, scanToEnd);
    }
    bool scanInt64(int64& value, uint32 offset = 0, bool scanToEnd = true) const;
    bool scanUInt64(uint64& value, uint32 offset = 0, bool scanToEnd = true) const;
    bool scanInt32(int32& value, uint32 offset = 0, bool scanToEnd = true) const;
    bool scanUInt32(uint32& value, uint32 offset = 0, bool scanToEnd = true) const;
    bool scanHex(uint8& value, uint32 offset = 0, bool scanToEnd = true) const;
    // The first ',' at or after offset reads as '.'.
    bool scanFloat(double& value, uint32 offset = 0, bool scanToEnd = true) const;

    // True only for 16-bit text asked about form C.
    bool isNormalized(UnicodeNormalization form = normalizationC) const;

protected:
    union {
        void* buffer;
        char8* buffer8;
        char16* buffer16;
    };
    uint32 len : 30;
    uint32 isWide : 1;
};

class String : public ConstString {
public:
    enum CharGroup : int32 { spaceChars = 0, notAlphaNumChars = 1, notAlphaChars = 2 };

    String() = default;  // empty, 16-bit
    String(const char8* text, int32 n = -1, bool isTerminated = true);
    String(const char16* text, int32 n = -1, bool isTerminated = true);
    String(const String& other, int32 n = -1);
    String(const ConstString& other, int32 n = -1);
    String(const FVariant& var);
    String(String&& other) noexcept;
    ~String() override;

    String& operator=(const String& other) { return assign(other); }
    String& operator=(const ConstString& other) { return assign(other); }
    String& operator=(const char8* text) { return assign(text); }
    String& operator=(const char16* text) { return assign(text); }
    String& operator=(String&& other) noexcept;

    // Reading in the other width converts the whole string in place (code page 0).
    const char8* text8() const override;
    const char16* text16() const override;
    char8 getChar8(uint32 index) const override;
    char16 getChar16(uint32 index) const override;
    // Replaces the text with the platform string's, keeping this width.
    virtual bool fromCFStringRef(PlatformStringRef str, uint32 encoding = kPlatformEncodingDefault);

    // Assignment takes the argument's width. With isTerminated the count is
    // the smaller of n and the text's length (negative n: all of it);
    // without, n characters are copied as they are.
    String& assign(const char8* text, int32 n = -1, bool isTerminated = true);
    String& assign(const char16* text, int32 n = -1, bool isTerminated = true);
    String& assign(const ConstString& other, int32 n = -1);
    String& assign(char8 c, int32 n = 1);
    String& assign(char16 c, int32 n = 1);

    // Room for newLength characters of the width (0 frees the buffer); sets
    // the width but neither converts nor counts; false when memory is short.
    bool resize(uint32 newLength, bool wide, bool fill = false);
    void updateLength();

    void take(String& other);
    void take(void* buffer, bool isWide);
    void* pass();
    void swapContent(String& other);

    bool setChar8(uint32 index, char8 c);
    bool setChar16(uint32 index, char16 c);
    bool setChar(uint32 index, char8 c) { return setChar8(index, c); }
    bool setChar(uint32 index, char16 c) { return setChar16(index, c); }

    bool toWideString(uint32 codePage = kDefaultSystemEncoding);
    bool toMultiByte(uint32 codePage = kDefaultSystemEncoding);
    bool fromUTF8(const char8* text);

    void passToVariant(FVariant& var);
    bool fromVariant(const FVariant& var);
    bool toAttributes(IAttributes* list, const char8* id);
    bool fromAttributes(IAttributes* list, const char8* id);
    void fromPascalString(const uint8* p);
    // out holds 257 bytes: the length (cut to 255) and the characters.
    void toPascalString(uint8* out);

    // Case.
    void toLower(uint32 index);
    void toUpper(uint32 index);
    void toLower();
    void toUpper();

    // Formatting (results longer than 4095 characters are cut).
    String& printf(const char8* format, ...) __attribute__((format(printf, 2, 3)));
    String& vprintf(const char8* format, va_list args);
    // %s (and %S) take 16-bit texts.
    String& printf(const char16* format, ...);
    String& vprintf(const char16* format, va_list args);
    String& printInt64(int64 value);
    // "%lf" with the zeros after the last decimal digit that matters removed,
    // keeping one digit after the point.
    String& printFloat(double value);
    bool incrementTrailingNumber(uint32 width, char16 separator, uint32 minNumber = 1);

    // Trimming and removing.
    bool trim(CharGroup group = spaceChars);
    void removeChars(CharGroup group = spaceChars);
    bool removeChars8(const char8* set);
    bool removeChars16(const char16* set);
    bool replaceChars8(const char8* set, char8 c);
    bool replaceChars16(const char16* set, char16 c);
    String& remove(uint32 index = 0, int32 n = -1);

    // Positional editing.
    String& append(const char8* text, int32 n = -1);
    String& append(const char16* text, int32 n = -1);
    String& append(const ConstString& text, int32 n = -1);
    String& append(char8 c, int32 n = 1);
    String& append(char16 c, int32 n = 1);
    String& insertAt(uint32 index, const char8* text, int32 n = -1);
    String& insertAt(uint32 index, const char16* text, int32 n = -1);
    String& insertAt(uint32 index, const ConstString& text, int32 n = -1);
    String& replace(uint32 index, int32 n, const char8* text, int32 m = -1);
    String& replace(uint32 index, int32 n, const char16* text, int32 m = -1);
    String& replace(uint32 index, int32 n, const ConstString& text, int32 m = -1);
    int32 replace(const char8* find, const char8* with, bool all = false);
    int32 replace(const char16* find, const char16* with, bool all = false);

    bool normalize(UnicodeNormalization form = normalizationC);

    // The platform's printf-style formatter over 16-bit text: every %s of the
    // format takes a 16-bit text. The result is cut to outSize - 1 units and
    // terminated (negative outSize: no limit). 0 on success, 1 on failure.
    static int32 vsnwprintf(char16* out, int32 outSize, const char16* format, va_list args);

private:
    template <class C>
    String& assignT(const C* text, int32 n, bool isTerminated);
    template <class C>
    bool setCharT(uint32 index, C c);
    template <class C>
    String& appendT(const C* text, int32 n);
    template <class C>
    String& appendCharT(C c, int32 n);
    template <class C>
    String& insertT(uint32 index, const C* text, int32 n);
    template <class C>
    String& replaceT(uint32 index, int32 n, const C* text, int32 m);
    // True when text points into this string's own buffer.
    bool overlaps(const void* text) const;
    void freeBuffer();
    // The text is not touched; width and buffer are set from the arguments.
    void adopt(void* newBuffer, uint32 newLength, bool wide);
    // Copies n characters of text of width wide in place of [index, index + removed).
    bool splice(uint32 index, uint32 removed, const void* text, uint32 n, bool wide);
    template <class C>
    bool replaceCharsT(const String& set, C c);
    template <class C>
    int32 replaceAllT(const C* find, const C* with, bool all);
    // Removes the characters for which belongs is true; true when any went.
    template <class C, class Pred>
    bool removeIfT(Pred belongs);
    bool removeCharsIn(const ConstString& set);
};

int32 sprintf16(char16* out, const char16* format, ...);

// (hash * 64 + character) mod tableSize over the characters taken as signed
// values; 0 for null text or a table size of 0.
uint32 hashString8(const char8* text, uint32 tableSize);
uint32 hashString16(const char16* text, uint32 tableSize);

} // namespace Ostrel
