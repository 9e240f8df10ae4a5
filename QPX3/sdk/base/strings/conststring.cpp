// ConstString: construction, access, copies and the width conversions.
#include "sdk/base/strings/fstring.h"

#include "sdk/base/objects/fvariant.h"
#include "sdk/base/strings/codepage.h"
#include "sdk/base/strings/istring.h"

#include <climits>
#include <cstring>

namespace Ostrel {

// One address for every file of the module, so the pool keeps one copy.
const char8* const kEmptyString8 = "";

namespace {
// 1073741823 characters, the same limit as String's storage uses. Longer counts are cut down to
// it, not refused.
constexpr int32 kMaxLength = (1 << 30) - 1;

uint32 clampLength(size_t n)
{
    return n > size_t(kMaxLength) ? uint32(kMaxLength) : uint32(n);
}
} // namespace

// Only points at the text, which must outlive this object. A negative length measures up to the
// terminator; any other length is believed as given, so the text then needs no terminator.
ConstString::ConstString(const char8* text, int32 length) : buffer8(const_cast<char8*>(text)), len(0), isWide(0)
{
    if (text)
        len = clampLength(length < 0 ? std::strlen(text) : size_t(length));
}

ConstString::ConstString(const char16* text, int32 length) : buffer16(const_cast<char16*>(text)), len(0), isWide(1)
{
    if (text)
        len = clampLength(length < 0 ? size_t(CodePage::length16(text)) : size_t(length));
}

// A view of a part of the other string, sharing its characters. Offset and length are clamped:
// from 10 characters, offset 7 and length 5 give the last 3. The part is not terminated at its own
// end, so length() has to be used with it.
ConstString::ConstString(const ConstString& text, int32 offset, int32 length)
    : buffer(text.buffer), len(0), isWide(text.isWide)
{
    if (!buffer)
        return;
    int32 total = text.length();
    if (offset < 0)
        offset = 0;
    if (offset > total)
        offset = total;
    if (isWide)
        buffer16 += offset;
    else
        buffer8 += offset;
    int32 rest = total - offset;
    len = uint32((length < 0 || length > rest) ? rest : length);
}

ConstString::ConstString(const FVariant& var) : buffer(nullptr), len(0), isWide(1)
{
    // The owner flag is masked off, since it is combined with the type. The result points at the
    // text the variant returns; other types leave an empty wide string.
    switch (var.getType() & ~FVariant::kOwner) {
    case FVariant::kString8:
        *this = ConstString(var.getString8());
        break;
    case FVariant::kString16:
        *this = ConstString(var.getString16());
        break;
    default:
        break;
    }
}

// Text of the other width is not converted here: the answer is then the empty text, never null.
// String's own version converts first.
const char8* ConstString::text8() const
{
    return (!isWide && buffer8) ? buffer8 : kEmptyString8;
}

const char16* ConstString::text16() const
{
    return (isWide && buffer16) ? buffer16 : emptyString16();
}

char8 ConstString::getChar8(uint32 index) const
{
    return (!isWide && buffer8 && index < len) ? buffer8[index] : 0;
}

char16 ConstString::getChar16(uint32 index) const
{
    return (isWide && buffer16 && index < len) ? buffer16[index] : 0;
}

PlatformStringRef ConstString::toCFStringRef(uint32 encoding, bool mutableCopy) const
{
    if (isWide)
        return PlatformString::create16(buffer16, int32(buffer16 ? len : 0), mutableCopy);
    return PlatformString::create8(buffer8, int32(buffer8 ? len : 0), encoding, mutableCopy);
}

bool ConstString::isAsciiString() const
{
    if (!buffer)
        return true;
    for (uint32 i = 0; i < len; ++i) {
        bool ascii = isWide ? isCharAscii(buffer16[i]) : isCharAscii(buffer8[i]);
        if (!ascii)
            return false;
    }
    return true;
}

// Copies up to n characters from index, or the rest when n is negative or too large. When index is
// at or past the end, the answer is false and out keeps its content.
bool ConstString::extract(String& out, uint32 index, int32 n) const
{
    if (isEmpty() || index >= len)
        return false;
    uint32 rest = len - index;
    uint32 count = (n < 0 || uint32(n) > rest) ? rest : uint32(n);
    if (isWide)
        out.assign(buffer16 + index, int32(count), false);
    else
        out.assign(buffer8 + index, int32(count), false);
    return true;
}

namespace {
// Copies n characters from index (the rest when n is negative or too long)
// and a terminator; text of the other width is converted in a copy first.
template <class C>
int32 copyOut(const ConstString& s, C* out, uint32 index, int32 n)
{
    constexpr bool wide = sizeof(C) == sizeof(char16);
    if (!out)
        return 0;
    // Terminated before anything can fail, so each early return leaves an empty text. The buffer
    // needs room for the copied characters and one more.
    out[0] = 0;
    if (s.isEmpty() || index >= uint32(s.length()))
        return 0;
    if (s.isWideString() != wide) {
        // The conversion comes before the cut because index and n count characters of the target
        // width. The copy has that width afterwards, so the inner call goes straight to the
        // copying, and s itself keeps its width.
        String converted(s);
        bool ok = wide ? converted.toWideString(kDefaultSystemEncoding)
                       : converted.toMultiByte(kDefaultSystemEncoding);
        return ok ? copyOut(converted, out, index, n) : 0;
    }
    uint32 rest = uint32(s.length()) - index;
    uint32 count = (n < 0 || uint32(n) > rest) ? rest : uint32(n);
    std::memcpy(out, static_cast<const C*>(s.ptr()) + index, count * sizeof(C));
    out[count] = 0;
    return int32(count);
}
} // namespace

int32 ConstString::copyTo8(char8* out, uint32 index, int32 n) const
{
    return copyOut(*this, out, index, n);
}

int32 ConstString::copyTo16(char16* out, uint32 index, int32 n) const
{
    return copyOut(*this, out, index, n);
}

void ConstString::copyTo(IStringResult* result) const
{
    if (!result)
        return;
    if (!isWide) {
        result->setText(text8());
        return;
    }
    // A receiver that also offers IString gets the wide text as it is; others get a copy narrowed
    // to the system encoding.
    FUnknownPtr<IString> iString(result);
    if (iString) {
        iString->setText16(text16());
        return;
    }
    String narrow(*this);
    narrow.toMultiByte(kDefaultSystemEncoding);
    result->setText(narrow.text8());
}

void ConstString::toVariant(FVariant& var) const
{
    if (isWide)
        var.setString16(text16());
    else
        var.setString8(text8());
}

int32 ConstString::multiByteToWideString(char16* out, const char8* in, int32 outSize, uint32 codePage)
{
    if (!in)
        in = kEmptyString8;
    std::vector<char16> units;
    if (!CodePage::decode(in, std::strlen(in), CodePage::charsetOf(codePage), units))
        return 0;
    if (units.size() >= size_t(INT_MAX))
        return 0;
    // The size asked for includes the terminator: "abc" answers 4. Zero is left to mean failure,
    // so even an empty text answers 1.
    if (!out)
        return int32(units.size()) + 1;
    if (outSize <= 0)
        return 0;
    size_t count = units.size();
    // With an outSize of 4 and 5 decoded units, 3 are copied and the terminator takes the fourth
    // place.
    if (count > size_t(outSize - 1)) {
        count = size_t(outSize - 1);
        // Never split a surrogate pair.
        if (count > 0 && (uint16(units[count - 1]) & 0xFC00) == 0xD800)
            --count;
    }
    if (count)
        std::memcpy(out, units.data(), count * sizeof(char16));
    out[count] = 0;
    return int32(count) + 1;
}

int32 ConstString::wideStringToMultiByte(char8* out, const char16* in, int32 outSize, uint32 codePage)
{
    if (!in)
        return 0;
    const char* charset = CodePage::charsetOf(codePage);
    int32 units = CodePage::length16(in);
    // Unlike the other direction, this answers an upper bound without the terminator: 10 units in
    // UTF-8 give 30, and the caller adds 1 for its buffer. The cap at INT_MAX - 1 keeps that
    // addition from overflowing.
    if (!out) {
        int64 most = int64(units) * int64(CodePage::maxBytesPerUnit(charset));
        return most > INT_MAX - 1 ? INT_MAX - 1 : int32(most);
    }
    if (outSize <= 0)
        return 0;
    long written = CodePage::encode(in, size_t(units), charset, out, size_t(outSize - 1));
    // Text that yields no bytes at all counts as a failure, for example when outSize is 1 and only
    // the terminator fits. An empty input is a success and answers 1.
    if (written < 0 || (written == 0 && units > 0)) {
        out[0] = 0;
        return 0;
    }
    out[written] = 0;
    return int32(written) + 1;
}

} // namespace Ostrel
