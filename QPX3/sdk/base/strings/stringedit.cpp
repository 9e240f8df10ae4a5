// String: positional editing, trimming, removing and replacing characters,
// case and normalisation.
#include "sdk/base/strings/codepage.h"
#include "sdk/base/strings/fstring.h"
#include "sdk/base/strings/unicode.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Ostrel {

namespace {
// Keeps lengths and counts within int32, which the assign calls take. Even at two bytes a
// character the text stays below 2^31 bytes.
constexpr uint32 kMaxLength = (1u << 30) - 1;

// Stops at a zero or after n characters, whichever comes first, so text without a terminator can
// be counted as long as n is given. A negative n counts up to the zero: "abc" gives 3 with n = -1
// and 2 with n = 2. The text must not be null; the callers test that first.
template <class C>
uint32 countUpTo(const C* text, int32 n)
{
    uint32 count = 0;
    uint32 limit = n < 0 ? kMaxLength : uint32(n);
    while (count < limit && text[count])
        ++count;
    return count;
}

// White space as trimming sees it: the C locale's for 8-bit text, the wide C
// classification (which counts tab and line feed) for 16-bit text.
bool isTrimSpace(char8 c)
{
    return ConstString::isCharSpace(c);
}
bool isTrimSpace(char16 c)
{
    return Unicode::isWideSpace(c);
}

// Whether a character belongs to a group of String::CharGroup.
template <class C>
bool inGroup(C c, int32 group)
{
    switch (group) {
    case String::spaceChars:
        return isTrimSpace(c);
    case String::notAlphaNumChars:
        return !ConstString::isCharAlphaNum(c);
    case String::notAlphaChars:
        return !ConstString::isCharAlpha(c);
    default:
        return false;
    }
}

// A range test, so it relies on the group values from spaceChars to notAlphaChars being the ones
// inGroup handles. trim and removeChars turn other values away here before they look at the text.
bool validGroup(int32 group)
{
    return group >= String::spaceChars && group <= String::notAlphaChars;
}

// The characters of a set in the width of the text they act on; 16-bit
// characters without a byte of the system code page cannot occur in 8-bit
// text and are left out.
bool setInWidth(const ConstString& set, bool wide, String& out)
{
    out.assign(set);
    // The set has to end up in the text's width because contains compares characters of one type.
    // A failed conversion goes back to the caller, which then leaves its text alone.
    if (wide)
        return out.toWideString(kDefaultSystemEncoding);
    if (!set.isWideString())
        return true;
    String narrow("");
    for (int32 i = 0; i < set.length(); ++i) {
        char8 c;
        if (CodePage::narrowSystemChar(set.getChar16(uint32(i)), c))
            narrow.append(c, 1);
    }
    out.take(narrow);
    return true;
}

// The set's buffer is read as an array of C, so C must match the set's width; setInWidth arranges
// that for its callers. A set without a buffer contains nothing.
template <class C>
bool contains(const String& set, C c)
{
    const auto* p = static_cast<const C*>(set.ptr());
    for (int32 i = 0; p && i < set.length(); ++i)
        if (p[i] == c)
            return true;
    return false;
}

} // namespace

// Shared by append, insert, replace and remove: takes out the removed characters at index and puts
// n characters of text in their place. On "abcdef" with index 1, removed 2 and the text "WXYZ",
// newLength is 8, the tail "def" moves from 3 to 5 and the result is "aWXYZdef". An index equal to
// len appends, and a removed count that runs past the end is cut to what is there.
bool String::splice(uint32 index, uint32 removed, const void* text, uint32 n, bool wide)
{
    if (index > len)
        return false;
    if (removed > len - index)
        removed = len - index;
    String holder;
    // Text that lies in this string's own buffer is copied out first, since the steps below move
    // and overwrite that buffer before the text is read.
    if (overlaps(text)) {
        if (wide)
            holder.assign(static_cast<const char16*>(text), int32(n), false);
        else
            holder.assign(static_cast<const char8*>(text), int32(n), false);
        text = holder.ptr();
    }
    // When the widths differ the result is 16-bit: wide text widens this string, while 8-bit text
    // going into a wide string is widened itself. Both must be settled before the character size
    // is taken below.
    if (wide && !isWide && !toWideString(kDefaultSystemEncoding))
        return false;
    String widened;
    if (!wide && isWide && n > 0) {
        widened.assign(static_cast<const char8*>(text), int32(n), false);
        if (!widened.toWideString(kDefaultSystemEncoding))
            return false;
        text = widened.ptr();
        // The count is taken again because several bytes of 8-bit text may form one wide
        // character.
        n = uint32(widened.length());
    }
    // Summed in 64 bits so that a large n cannot wrap around and slip under the limit.
    uint64 newLength = uint64(len) - removed + n;
    if (newLength > kMaxLength)
        return false;
    size_t size = isWide ? sizeof(char16) : sizeof(char8);
    uint32 tail = len - index - removed;
    auto* base = static_cast<char*>(buffer);
    // Growing comes before the move, so that the tail has room to go to. len returns to its old
    // value until the edit is finished, and base is read again because the buffer may now be
    // elsewhere.
    if (newLength > len) {
        uint32 oldLength = len;
        if (!resize(uint32(newLength), isWide))
            return false;
        len = oldLength;
        base = static_cast<char*>(buffer);
    }
    // The old and new places of the tail can overlap, which memmove allows and memcpy does not.
    if (tail && base)
        std::memmove(base + (index + n) * size, base + (index + removed) * size, tail * size);
    if (n)
        std::memcpy(base + index * size, text, n * size);
    // Shrinking waits until the tail has moved down; cutting the buffer earlier would lose the
    // tail's last characters.
    if (newLength < len) {
        if (!resize(uint32(newLength), isWide))
            return false;
    }
    len = uint32(newLength);
    if (buffer) {
        if (isWide)
            buffer16[len] = 0;
        else
            buffer8[len] = 0;
    }
    return true;
}

// Passing the string's own buffer start changes nothing, while a pointer further into the buffer
// is handled by the copy in splice. An empty string takes the text through assign, so there is no
// old content to convert.
template <class C>
String& String::appendT(const C* text, int32 n)
{
    if (!text || text == buffer)
        return *this;
    uint32 count = countUpTo(text, n);
    if (isEmpty())
        return assign(text, int32(count), false);
    splice(len, 0, text, count, sizeof(C) == sizeof(char16));
    return *this;
}

// The repeated characters are built as a separate string because splice takes its text as a
// pointer and a count. A count below 1 changes nothing.
template <class C>
String& String::appendCharT(C c, int32 n)
{
    if (n < 1)
        return *this;
    if (isEmpty())
        return assign(c, n);
    String run;
    run.assign(c, n);
    splice(len, 0, run.ptr(), uint32(run.length()), sizeof(C) == sizeof(char16));
    return *this;
}

// An index equal to len inserts at the end; one beyond it leaves the string unchanged. The
// string's own text may be inserted, since splice copies overlapping text first.
template <class C>
String& String::insertT(uint32 index, const C* text, int32 n)
{
    if (index > len || !text)
        return *this;
    uint32 count = countUpTo(text, n);
    if (count)
        splice(index, 0, text, count, sizeof(C) == sizeof(char16));
    return *this;
}

// A negative n, or one that runs too far, means up to the end: on "hello" with index 3 and n = -1,
// count is 2. With nothing to take out the call does nothing, so it cannot serve as an insert. An
// empty text with a count above 0 removes the characters.
template <class C>
String& String::replaceT(uint32 index, int32 n, const C* text, int32 m)
{
    if (index > len || !text)
        return *this;
    uint32 count = (n < 0 || uint32(n) > len - index) ? len - index : uint32(n);
    if (count == 0)
        return *this;
    splice(index, count, text, countUpTo(text, m), sizeof(C) == sizeof(char16));
    return *this;
}

String& String::append(const char8* text, int32 n)
{
    return appendT(text, n);
}

String& String::append(const char16* text, int32 n)
{
    return appendT(text, n);
}

// The requested count is cut to the length of text, then the overload for its width does the work.
String& String::append(const ConstString& text, int32 n)
{
    if (text.ptr() == buffer)
        return *this;
    int32 count = (n < 0 || n > text.length()) ? text.length() : n;
    if (text.isWideString())
        return append(static_cast<const char16*>(text.ptr()), count);
    return append(static_cast<const char8*>(text.ptr()), count);
}

String& String::append(char8 c, int32 n)
{
    return appendCharT(c, n);
}

String& String::append(char16 c, int32 n)
{
    return appendCharT(c, n);
}

String& String::insertAt(uint32 index, const char8* text, int32 n)
{
    return insertT(index, text, n);
}

String& String::insertAt(uint32 index, const char16* text, int32 n)
{
    return insertT(index, text, n);
}

String& String::insertAt(uint32 index, const ConstString& text, int32 n)
{
    int32 count = (n < 0 || n > text.length()) ? text.length() : n;
    if (text.isWideString())
        return insertAt(index, static_cast<const char16*>(text.ptr()), count);
    return insertAt(index, static_cast<const char8*>(text.ptr()), count);
}

String& String::replace(uint32 index, int32 n, const char8* text, int32 m)
{
    return replaceT(index, n, text, m);
}

String& String::replace(uint32 index, int32 n, const char16* text, int32 m)
{
    return replaceT(index, n, text, m);
}

String& String::replace(uint32 index, int32 n, const ConstString& text, int32 m)
{
    int32 count = (m < 0 || m > text.length()) ? text.length() : m;
    // An empty string may have no buffer: it still replaces with nothing.
    if (!text.ptr())
        return replace(index, n, kEmptyString8, 0);
    if (text.isWideString())
        return replace(index, n, static_cast<const char16*>(text.ptr()), count);
    return replace(index, n, static_cast<const char8*>(text.ptr()), count);
}

// Returns the number of replacements, at most one unless all is set.
template <class C>
int32 String::replaceAllT(const C* find, const C* with, bool all)
{
    if (!find || !with)
        return 0;
    // Copies, in case either points into this string.
    String what(find), by(with);
    int32 count = 0;
    int32 at = findNext(0, what);
    while (at >= 0) {
        replace(uint32(at), what.length(), by);
        ++count;
        if (!all)
            break;
        // The search goes on behind the inserted text, so a replacement that contains the searched
        // text is not found again. Replacing "a" by "aa" in "aba" gives "aaba", resumes at 2,
        // finds the "a" at 3 and ends with "aabaa" and a count of 2.
        at = findNext(at + by.length(), what);
    }
    return count;
}

int32 String::replace(const char8* find, const char8* with, bool all)
{
    return replaceAllT(find, with, all);
}

int32 String::replace(const char16* find, const char16* with, bool all)
{
    return replaceAllT(find, with, all);
}

// A negative n removes up to the end. The string's own width is passed to splice so that a plain
// removal converts nothing.
String& String::remove(uint32 index, int32 n)
{
    if (isEmpty() || index >= len || n == 0)
        return *this;
    uint32 count = (n < 0 || uint32(n) > len - index) ? len - index : uint32(n);
    splice(index, count, nullptr, 0, isWide);
    return *this;
}

// Returns true only when characters were removed. For "  ab " with spaceChars, first is 2 and end
// is 4, which leaves "ab". If the whole text belongs to the group, first reaches len and the
// string becomes empty.
bool String::trim(CharGroup group)
{
    if (isEmpty() || !validGroup(group))
        return false;
    auto belongs = [&](uint32 i) { return isWide ? inGroup(buffer16[i], group) : inGroup(buffer8[i], group); };
    uint32 first = 0;
    while (first < len && belongs(first))
        ++first;
    uint32 end = len;
    while (end > first && belongs(end - 1))
        --end;
    if (first == 0 && end == len)
        return false;
    uint32 oldLength = len;
    // The end is cut before the start, because removing the start would shift the characters and
    // make end wrong.
    remove(end);
    remove(0, int32(first));
    return len != oldLength;
}

// Moves the kept characters down within the buffer and cuts the rest. write never passes read, so
// no character is overwritten before it has been looked at. For "a b c" without spaces, write ends
// at 3 and the last 2 places go. C must match the string's width.
template <class C, class Pred>
bool String::removeIfT(Pred belongs)
{
    C* text = static_cast<C*>(buffer);
    uint32 write = 0;
    for (uint32 read = 0; read < len; ++read)
        if (!belongs(text[read]))
            text[write++] = text[read];
    if (write == len)
        return false;
    splice(write, len - write, nullptr, 0, isWide);
    return true;
}

void String::removeChars(CharGroup group)
{
    if (isEmpty() || !validGroup(group))
        return;
    if (isWide)
        removeIfT<char16>([group](char16 c) { return inGroup(c, group); });
    else
        removeIfT<char8>([group](char8 c) { return inGroup(c, group); });
}

// True means that the set could be used, not that a character was removed; an empty string gives
// true as well. The set is copied first, so it may be this string itself.
bool String::removeCharsIn(const ConstString& set)
{
    String chars;
    if (!setInWidth(set, isWide, chars))
        return false;
    if (isEmpty())
        return true;
    if (isWide)
        removeIfT<char16>([&chars](char16 c) { return contains(chars, c); });
    else
        removeIfT<char8>([&chars](char8 c) { return contains(chars, c); });
    return true;
}

bool String::removeChars8(const char8* set)
{
    return set && removeCharsIn(ConstString(set));
}

bool String::removeChars16(const char16* set)
{
    return set && removeCharsIn(ConstString(set));
}

template <class C>
bool String::replaceCharsT(const String& set, C c)
{
    // A zero written into the text would end it early for code that reads up to the terminator, so
    // a space takes its place.
    if (c == 0)
        c = C(' ');
    C* text = static_cast<C*>(buffer);
    bool replaced = false;
    for (uint32 i = 0; text && i < len; ++i) {
        if (contains(set, text[i])) {
            text[i] = c;
            replaced = true;
        }
    }
    return replaced;
}

// A replacement of 0 becomes a space before widening. The result tells whether a character of the
// set was found, even if it was replaced by itself.
bool String::replaceChars8(const char8* set, char8 c)
{
    if (!set || isEmpty())
        return false;
    String chars;
    if (!setInWidth(ConstString(set), isWide, chars))
        return false;
    if (isWide)
        return replaceCharsT<char16>(chars, c == 0 ? char16(' ') : CodePage::widenSystemChar(c));
    return replaceCharsT<char8>(chars, c);
}

bool String::replaceChars16(const char16* set, char16 c)
{
    if (!set || isEmpty())
        return false;
    if (isWide)
        return replaceCharsT<char16>(String(set), c);
    // On 8-bit text only a set of at most one character and a replacement
    // of exactly one byte act.
    String narrowSet(set);
    if (!narrowSet.toMultiByte(kDefaultSystemEncoding) || narrowSet.length() > 1)
        return false;
    // The space stays in place when c is 0, the same rule replaceCharsT applies.
    char8 narrow = ' ';
    if (c != 0 && !CodePage::narrowSystemChar(c, narrow))
        return false;
    return replaceCharsT<char8>(narrowSet, narrow);
}

// An index at or beyond the end is ignored. One character maps to one character, so the length
// stays as it is.
void String::toLower(uint32 index)
{
    if (!buffer || index >= len)
        return;
    if (isWide)
        buffer16[index] = ConstString::toLower(buffer16[index]);
    else
        buffer8[index] = ConstString::toLower(buffer8[index]);
}

void String::toUpper(uint32 index)
{
    if (!buffer || index >= len)
        return;
    if (isWide)
        buffer16[index] = ConstString::toUpper(buffer16[index]);
    else
        buffer8[index] = ConstString::toUpper(buffer8[index]);
}

void String::toLower()
{
    for (uint32 i = 0; i < len; ++i)
        toLower(i);
}

void String::toUpper()
{
    for (uint32 i = 0; i < len; ++i)
        toUpper(i);
}

// Works on 16-bit text only; a wide string without a buffer counts as done. The result is built
// apart and taken over at the end, so a failed conversion leaves the text unchanged.
bool String::normalize(UnicodeNormalization form)
{
    if (!isWide)
        return false;
    if (!buffer16)
        return true;
    std::vector<char16> out;
    if (!Unicode::normalize(buffer16, int32(len), form, out))
        return false;
    String result(out.data(), int32(out.size()), false);
    take(result);
    return true;
}

bool ConstString::isNormalized(UnicodeNormalization form) const
{
    return isWide && form == normalizationC;
}

} // namespace Ostrel
