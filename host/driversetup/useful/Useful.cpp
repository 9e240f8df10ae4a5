/*
 * Compares, searches, edits and converts 8-bit and 16-bit text, and answers a few questions about
 * host values and devices. The pointer versions deal with null first and then work on string
 * objects, so the actual comparing and lower-casing happens in one place per character width.
 * Conversion from UTF-8 goes through utf16OfUtf8, which replaces what it cannot decode instead of
 * failing. The functions keep no state between calls; the device tests all compare the host's
 * class name.
 */
#include "Useful.h"

#include "Text16.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwctype>

namespace Ostrel {

const char8* const k_space = " ";

namespace {

char16_t lower16(char16_t c)
{
    return char16_t(std::towlower(wint_t(c)));
}
char lower8(char c)
{
    // std::tolower is undefined for negative values other than EOF, so a char above 0x7F must pass
    // through unsigned char.
    return char(std::tolower(static_cast<unsigned char>(c)));
}
std::u16string lowered(std::u16string s)
{
    for (auto& c : s)
        c = lower16(c);
    return s;
}
std::string lowered(std::string s)
{
    for (auto& c : s)
        c = lower8(c);
    return s;
}

template <class S>
void removeSpaces(S* s, bool leadingOnly)
{
    if (!s)
        return;
    size_t first = 0;
    while (first < s->size() && (*s)[first] == ' ')
        ++first;
    s->erase(0, first);
    // A single character left here cannot be a blank, as the leading ones are gone. For "  a b "
    // the result is "a b " with leadingOnly and "ab" without.
    if (leadingOnly || s->size() <= 1)
        return;
    S out;
    for (auto c : *s)
        if (c != ' ')
            out.push_back(c);
    *s = out;
}

bool isDeviceClass(IDevice* d, const char* name)
{
    if (!d)
        return false;
    const char8* c = d->getClassName();
    return c && std::strcmp(c, name) == 0;
}

} // namespace

std::u16string utf16OfUtf8(const char* s, size_t length)
{
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    size_t i = 0;
    while (i < length) {
        uint32 c = p[i];
        if (c < 0x80) {
            out.push_back(char16_t(c));
            ++i;
            continue;
        }
        // The lead byte's high bits give the number of bytes that follow; 0 marks a byte that
        // cannot start a sequence, such as a stray continuation byte.
        const size_t extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
        if (extra == 0 || i + extra >= length) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
        // following bytes. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        c &= (0x3F >> extra);
        bool ok = true;
        for (size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Just one byte is skipped after a bad sequence, so a good character inside it is still
        // read: E2 82 41 gives U+FFFD twice and then "A".
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        i += extra + 1;
        if (c >= 0x10000) {
            // Above U+FFFF a character takes two units. For U+1F600 the rest is 0xF600, whose
            // upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

bool Useful::isSameString(const char16* a, const char16* b, bool ignoreCase)
{
    if (!a || !b)
        return false;
    return isSameString(toU16(a), toU16(b), ignoreCase);
}

bool Useful::isSameString(const char8* a, const char8* b, bool ignoreCase)
{
    if (!a || !b)
        return false;
    // The explicit std::string objects select the string overload; passing the pointers on would
    // call this function again.
    return isSameString(std::string(a), std::string(b), ignoreCase);
}

bool Useful::isSameString(const std::string& a, const std::string& b, bool ignoreCase)
{
    return ignoreCase ? lowered(a) == lowered(b) : a == b;
}

bool Useful::isSameString(const std::u16string& a, const std::u16string& b, bool ignoreCase)
{
    return ignoreCase ? lowered(a) == lowered(b) : a == b;
}

bool Useful::isContainedInString(const char16* text, const char16* part, bool ignoreCase)
{
    if (!text || !part)
        return false;
    std::u16string t = toU16(text), p = toU16(part);
    if (ignoreCase) {
        t = lowered(t);
        p = lowered(p);
    }
    // An empty part is found at position 0, so it counts as contained in every non-null text.
    return t.find(p) != std::u16string::npos;
}

bool Useful::isContainedInString(const char8* text, const char8* part, bool ignoreCase)
{
    if (!text || !part)
        return false;
    std::string t = text, p = part;
    if (ignoreCase) {
        t = lowered(t);
        p = lowered(p);
    }
    return t.find(p) != std::string::npos;
}

std::u16string Useful::getLowerCaseString(const char16* text)
{
    return lowered(toU16(text));
}

std::string Useful::getLowerCaseString(const char8* text)
{
    return text ? lowered(std::string(text)) : std::string();
}

void Useful::removeSpaceFromString(std::string* s, bool leadingOnly)
{
    removeSpaces(s, leadingOnly);
}

void Useful::removeSpaceFromString(std::u16string* s, bool leadingOnly)
{
    removeSpaces(s, leadingOnly);
}

bool Useful::replaceString(std::string* s, const char8* from, const char8* to)
{
    if (!s || s->empty() || !from || !to || !*from)
        return false;
    const size_t at = s->find(from);
    if (at == std::string::npos)
        return false;
    // The inserted text is not searched again. A caller that repeats the call until it returns
    // false will not finish when to itself contains from.
    s->replace(at, std::strlen(from), to);
    return true;
}

bool Useful::replaceString(std::u16string* s, const char16* from, const char16* to)
{
    if (!s || s->empty() || !from || !to || !*from)
        return false;
    const std::u16string f = toU16(from);
    const size_t at = s->find(f);
    if (at == std::u16string::npos)
        return false;
    s->replace(at, f.size(), toU16(to));
    return true;
}

std::string Useful::getCString(const char16* text)
{
    return text ? utf8Of(text) : std::string();
}

std::u16string Useful::getTString(const char8* text)
{
    return text ? utf16OfUtf8(text, std::strlen(text)) : std::u16string();
}

long Useful::strToL(const char16* text, bool hex)
{
    if (!text)
        return 0;
    // strtol stops at the first character that is no digit: "12ab" gives 12 in decimal and 4779 in
    // hex, and text without a leading number gives 0.
    return std::strtol(getCString(text).c_str(), nullptr, hex ? 16 : 10);
}

bool Useful::isASCIIString(const char16* text)
{
    if (!text)
        return false;
    // An empty text has no unit to object to and so counts as ASCII.
    for (; *text; ++text)
        if (uint16(*text) >= 128)
            return false;
    return true;
}

bool Useful::isSysExMessage(const uint8* data, const uint8* prefix, int32 length)
{
    // length is the prefix's length; both buffers must hold at least that many bytes, since data's
    // own size is not known here.
    return data && prefix && length > 0 && std::memcmp(data, prefix, size_t(length)) == 0;
}

std::u16string Useful::getValueString(IValue* value)
{
    if (!value)
        return std::u16string();
    // Zero-filled, so the result is an empty string when getText writes nothing; its return value
    // is not looked at.
    char16 buffer[256] = {};
    int32 length = 256;
    // A longer text is cut to the buffer; the host says so, the text stays.
    value->getText(buffer, &length);
    buffer[255] = 0;
    return toU16(buffer);
}

IDevice* Useful::getIDeviceFromIValue(IValue* value)
{
    if (!value)
        return nullptr;
    // Two queries in a row: the value must offer IValue2, and that object must offer IDevice.
    // Failing either gives null.
    FUnknownPtr<IValue2> v2(value);
    if (!v2)
        return nullptr;
    // The host's values carry their object themselves.
    FUnknownPtr<IDevice> device(v2.get());
    return device.get();  // borrowed: the value keeps the device alive
}

bool Useful::isGroupTrack(IDevice* d) { return isDeviceClass(d, "GroupChannel"); }
bool Useful::isFXTrack(IDevice* d) { return isDeviceClass(d, "FxChannel"); }
bool Useful::isInstrumentTrack(IDevice* d) { return isDeviceClass(d, "Synth"); }
bool Useful::isMIDITrack(IDevice* d) { return isDeviceClass(d, "MidiChannel"); }
bool Useful::isAudioTrack(IDevice* d) { return isDeviceClass(d, "AudioChannel"); }
bool Useful::isOutputChannel(IDevice* d) { return isDeviceClass(d, "OutputChannel"); }
bool Useful::isInputChannel(IDevice* d) { return isDeviceClass(d, "InputChannel"); }

} // namespace Ostrel
