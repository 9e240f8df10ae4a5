// String: storage, assignment and the conversions between widths.
#include "sdk/base/strings/fstring.h"

#include "sdk/base/objects/fvariant.h"
#include "sdk/base/objects/iattributes.h"
#include "sdk/base/strings/codepage.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Ostrel {

namespace {
constexpr uint32 kMaxLength = (1u << 30) - 1;

size_t charSize(bool wide)
{
    return wide ? sizeof(char16) : sizeof(char8);
}
} // namespace

String::String(const char8* text, int32 n, bool isTerminated)
{
    // Set before assign, which leaves the string alone when n is negative and the text is not
    // terminated; the string then still has the width of its constructor.
    isWide = 0;
    assign(text, n, isTerminated);
}

String::String(const char16* text, int32 n, bool isTerminated)
{
    isWide = 1;
    assign(text, n, isTerminated);
}

String::String(const String& other, int32 n) : ConstString()
{
    assign(static_cast<const ConstString&>(other), n);
}

String::String(const ConstString& other, int32 n)
{
    assign(other, n);
}

String::String(const FVariant& var)
{
    fromVariant(var);
}

String::String(String&& other) noexcept : ConstString()
{
    take(other);
}

String& String::operator=(String&& other) noexcept
{
    if (this != &other)
        take(other);
    return *this;
}

String::~String()
{
    freeBuffer();
}

void String::freeBuffer()
{
    std::free(buffer);
    buffer = nullptr;
    len = 0;
}

// Takes ownership of newBuffer, which must come from malloc because freeBuffer releases it with
// free. The old buffer goes, unless it is the same one.
void String::adopt(void* newBuffer, uint32 newLength, bool wide)
{
    if (newBuffer != buffer)
        std::free(buffer);
    buffer = newBuffer;
    len = newLength;
    isWide = wide ? 1 : 0;
}

// Converts the string itself, although the method is const: its width changes and pointers
// obtained earlier from text16 are no longer valid. If the conversion fails, the string stays wide
// and the base class answers the empty text.
const char8* String::text8() const
{
    if (isWide && len > 0)
        const_cast<String*>(this)->toMultiByte(kDefaultSystemEncoding);
    return ConstString::text8();
}

const char16* String::text16() const
{
    if (!isWide && len > 0)
        const_cast<String*>(this)->toWideString(kDefaultSystemEncoding);
    return ConstString::text16();
}

// The index counts characters after the conversion, which like text8 changes the string in place.
char8 String::getChar8(uint32 index) const
{
    if (isWide && len > 0)
        const_cast<String*>(this)->toMultiByte(kDefaultSystemEncoding);
    return ConstString::getChar8(index);
}

char16 String::getChar16(uint32 index) const
{
    if (!isWide && len > 0)
        const_cast<String*>(this)->toWideString(kDefaultSystemEncoding);
    return ConstString::getChar16(index);
}

// Tells whether text points into this string's own buffer, the terminator's place included.
// Resizing could move that buffer away while it is still being read.
bool String::overlaps(const void* text) const
{
    auto* p = static_cast<const char*>(text);
    auto* b = static_cast<const char*>(buffer);
    return p && b && p >= b && p <= b + len * charSize(isWide);
}

namespace {
// The count that assign copies: with isTerminated the smaller of n and the
// text's length (negative n: all of it); -1 when nothing is to be done.
template <class C>
int32 assignCount(const C* text, int32 n, bool isTerminated)
{
    // A null text counts as 0 and so empties the string, while -1 makes the caller leave it
    // unchanged.
    if (!text)
        return 0;
    if (isTerminated) {
        size_t textLength = 0;
        while (text[textLength] && textLength < kMaxLength)
            ++textLength;
        if (n < 0 || size_t(n) > textLength)
            n = int32(textLength);
    } else if (n < 0) {
        return -1;
    }
    return uint32(n) > kMaxLength ? int32(kMaxLength) : n;
}
} // namespace

template <class C>
String& String::assignT(const C* text, int32 n, bool isTerminated)
{
    constexpr bool wide = sizeof(C) == sizeof(char16);
    if (text && text == buffer)
        return *this;
    int32 count = assignCount(text, n, isTerminated);
    if (count < 0)
        return *this;
    // Part of the string assigned to itself: the characters go to a separate buffer first, which
    // then replaces the old one.
    if (overlaps(text)) {
        String copy;
        copy.assignT(text, count, false);
        take(copy);
        return *this;
    }
    // When memory runs out or the limit is passed, the string keeps its old content and width.
    if (!resize(uint32(count), wide))
        return *this;
    if (count > 0) {
        std::memcpy(buffer, text, size_t(count) * sizeof(C));
        static_cast<C*>(buffer)[count] = 0;
    }
    // resize lowers the length but does not raise it, so the new length is set here once the
    // characters are in place.
    len = uint32(count);
    return *this;
}

String& String::assign(const char8* text, int32 n, bool isTerminated)
{
    return assignT(text, n, isTerminated);
}

String& String::assign(const char16* text, int32 n, bool isTerminated)
{
    return assignT(text, n, isTerminated);
}

String& String::assign(const ConstString& other, int32 n)
{
    if (&other == this)
        return *this;
    int32 count = (n < 0 || n > other.length()) ? other.length() : n;
    const void* text = other.ptr();
    // Reading through ptr() keeps the other string's width as it is.
    if (other.isWideString())
        return assign(static_cast<const char16*>(text), text ? count : 0, false);
    // The count is passed on with isTerminated false, so characters after an embedded zero are
    // copied too.
    return assign(static_cast<const char8*>(text), text ? count : 0, false);
}

String& String::assign(char8 c, int32 n)
{
    if (n < 0)
        n = 0;
    if (!resize(uint32(n), false))
        return *this;
    if (n > 0) {
        std::memset(buffer8, c, size_t(n));
        buffer8[n] = 0;
    }
    len = uint32(n);
    return *this;
}

String& String::assign(char16 c, int32 n)
{
    if (n < 0)
        n = 0;
    if (!resize(uint32(n), true))
        return *this;
    for (int32 i = 0; i < n; ++i)
        buffer16[i] = c;
    if (n > 0)
        buffer16[n] = 0;
    len = uint32(n);
    return *this;
}

// Makes room for newLength characters and a terminator: 5 wide ones take 12 bytes. Existing bytes
// are not converted when the width changes, so the caller must rewrite them. The length is only
// ever lowered here; a caller that grows the string sets it afterwards. On failure nothing has
// changed.
bool String::resize(uint32 newLength, bool wide, bool fill)
{
    if (newLength > kMaxLength)
        return false;
    // Length 0 releases the buffer and keeps only the width, so callers must not write through
    // buffer afterwards.
    if (newLength == 0) {
        freeBuffer();
        isWide = wide ? 1 : 0;
        return true;
    }
    void* grown = std::realloc(buffer, (size_t(newLength) + 1) * charSize(wide));
    if (!grown)
        return false;
    uint32 oldLength = buffer ? len : 0;
    buffer = grown;
    isWide = wide ? 1 : 0;
    // Only the places beyond the old length get spaces; setCharT needs this when it writes past
    // the end.
    if (fill) {
        for (uint32 i = oldLength; i < newLength; ++i) {
            if (wide)
                buffer16[i] = char16(' ');
            else
                buffer8[i] = ' ';
        }
    }
    if (wide)
        buffer16[newLength] = 0;
    else
        buffer8[newLength] = 0;
    if (len > newLength)
        len = newLength;
    return true;
}

void String::updateLength()
{
    if (!buffer)
        len = 0;
    else if (isWide)
        len = uint32(CodePage::length16(buffer16));
    else
        len = uint32(std::strlen(buffer8));
}

// Moves the buffer over without copying. The other string is left empty but keeps its width.
void String::take(String& other)
{
    if (&other == this)
        return;
    freeBuffer();
    buffer = other.buffer;
    len = other.len;
    isWide = other.isWide;
    other.buffer = nullptr;
    other.len = 0;
}

// Takes ownership of a buffer from malloc. It must be terminated, since its length is measured
// here.
void String::take(void* newBuffer, bool wide)
{
    // Getting its own buffer back, perhaps with changed content, the string must not free it;
    // width and length are taken anew.
    if (newBuffer == buffer && newBuffer) {
        isWide = wide ? 1 : 0;
        updateLength();
        return;
    }
    freeBuffer();
    buffer = newBuffer;
    isWide = wide ? 1 : 0;
    updateLength();
}

// The caller now owns the buffer and has to free it. The width stays as it was, and passToVariant
// reads it after this call.
void* String::pass()
{
    void* handed = buffer;
    buffer = nullptr;
    len = 0;
    return handed;
}

void String::swapContent(String& other)
{
    void* b = buffer;
    uint32 l = len;
    uint32 w = isWide;
    buffer = other.buffer;
    len = other.len;
    isWide = other.isWide;
    other.buffer = b;
    other.len = l;
    other.isWide = w;
}

// C must match the string's current width, which setChar8 and setChar16 see to. Writing a zero
// ends the string at that index.
template <class C>
bool String::setCharT(uint32 index, C c)
{
    constexpr bool wide = sizeof(C) == sizeof(char16);
    if (c == 0 && index == len)
        return true;
    if (index >= len) {
        // Past the end the gap is filled with spaces: 'x' at index 4 of "ab" gives "ab", two
        // spaces and 'x', length 5. A zero there gives "ab" and two spaces, length 4.
        uint32 newLength = c == 0 ? index : index + 1;
        if (!resize(newLength, wide, true))
            return false;
        static_cast<C*>(buffer)[index] = c;
        len = newLength;
        static_cast<C*>(buffer)[len] = 0;
        return true;
    }
    static_cast<C*>(buffer)[index] = c;
    // A zero inside the text cuts it off there; the buffer keeps its size.
    if (c == 0)
        len = index;
    return true;
}

bool String::setChar8(uint32 index, char8 c)
{
    // The character is brought to the string's width, so the string is not converted for it.
    if (isWide)
        return setCharT(index, c == 0 ? char16(0) : CodePage::widenSystemChar(c));
    return setCharT(index, c);
}

bool String::setChar16(uint32 index, char16 c)
{
    if (isWide)
        return setCharT(index, c);
    char8 narrow = 0;
    // A character without a single byte in the system code page is refused and the string stays as
    // it is.
    if (c != 0 && !CodePage::narrowSystemChar(c, narrow))
        return false;
    return setCharT(index, narrow);
}

bool String::toWideString(uint32 codePage)
{
    if (isWide)
        return true;
    if (!buffer8 || len == 0) {
        freeBuffer();
        isWide = 1;
        return true;
    }
    // The first call only asks for the size, terminator included; 0 means the bytes are not text
    // of the code page, and the string stays 8-bit.
    int32 size = multiByteToWideString(nullptr, buffer8, 0, codePage);
    if (size <= 0)
        return false;
    auto* wide = static_cast<char16*>(std::malloc((size_t(size) + 1) * sizeof(char16)));
    if (!wide)
        return false;
    if (multiByteToWideString(wide, buffer8, size + 1, codePage) <= 0) {
        std::free(wide);
        return false;
    }
    // buffer8 is the source of the conversion, so it is replaced only after the second call has
    // succeeded. updateLength then measures the new text.
    adopt(wide, 0, true);
    updateLength();
    return true;
}

bool String::toMultiByte(uint32 codePage)
{
    if (!isWide) {
        if (codePage == kDefaultSystemEncoding)
            return true;
        // 8-bit text is taken to be in the system encoding and reaches another code page by way of
        // 16 bits. If the second half fails, the string stays wide.
        if (!toWideString(kDefaultSystemEncoding))
            return false;
    }
    if (!buffer16 || len == 0) {
        freeBuffer();
        isWide = 0;
        return true;
    }
    // An upper bound without the terminator, hence the added 1 below: 10 units to UTF-8 give 30
    // and a buffer of 31 bytes.
    int32 most = wideStringToMultiByte(nullptr, buffer16, 0, codePage);
    if (most <= 0)
        return false;
    auto* narrow = static_cast<char8*>(std::malloc(size_t(most) + 1));
    if (!narrow)
        return false;
    if (wideStringToMultiByte(narrow, buffer16, most + 1, codePage) <= 0) {
        std::free(narrow);
        return false;
    }
    adopt(narrow, 0, false);
    updateLength();
    return true;
}

bool String::fromUTF8(const char8* text)
{
    // The bytes are stored as they are and then decoded. When they are not valid UTF-8, the answer
    // is false and the string keeps them as 8-bit text. A null text gives an empty wide string.
    assign(text);
    return toWideString(kCP_UTF8);
}

bool String::fromCFStringRef(PlatformStringRef str, uint32 encoding)
{
    if (!str)
        return false;
    // The string's present width decides the form: a wide one copies the units, an 8-bit one
    // encodes them.
    if (isWide) {
        assign(str->characters(), str->length(), false);
        return true;
    }
    // Twice the length and a terminator, as the platform's 8-bit copy needs.
    int32 room = str->length() * 2 + 1;
    auto* narrow = static_cast<char8*>(std::malloc(size_t(room)));
    if (!narrow)
        return false;
    long written = CodePage::encode(str->characters(), size_t(str->length()),
                                    platformEncodingCharset(encoding), narrow, size_t(room - 1));
    // Characters that gave no bytes count as a failure; the old content is still in place because
    // adopt comes last.
    if (written < 0 || (written == 0 && str->length() > 0)) {
        std::free(narrow);
        return false;
    }
    narrow[written] = 0;
    adopt(narrow, uint32(written), false);
    return true;
}

// Hands the buffer itself to the variant without copying, which leaves this string empty.
void String::passToVariant(FVariant& var)
{
    void* handed = pass();
    if (!handed) {
        // An empty string hands over an empty text of its width.
        if (isWide)
            var.setString16(emptyString16());
        else
            var.setString8(kEmptyString8);
        return;
    }
    if (isWide)
        var.takeString16(static_cast<char16*>(handed));
    else
        var.takeString8(static_cast<char8*>(handed));
}

bool String::fromVariant(const FVariant& var)
{
    switch (var.getType() & ~FVariant::kOwner) {
    case FVariant::kInteger: {
        // The longest value, the smallest int64, takes 20 characters and a terminator.
        char text[32];
        std::snprintf(text, sizeof(text), "%" PRId64, var.getInt());
        assign(text);
        return true;
    }
    case FVariant::kFloat:
        printFloat(var.getFloat());
        return true;
    case FVariant::kString8:
        assign(var.getString8());
        return true;
    case FVariant::kString16:
        assign(var.getString16());
        return true;
    default:
        // A variant of another type empties the string as well as answering false.
        freeBuffer();
        return false;
    }
}

bool String::toAttributes(IAttributes* list, const char8* id)
{
    if (!list)
        return false;
    FVariant var;
    toVariant(var);
    return list->set(id, var) == resultOk;
}

bool String::fromAttributes(IAttributes* list, const char8* id)
{
    if (!list)
        return false;
    FVariant var;
    if (list->get(id, var) != resultOk)
        return false;
    return fromVariant(var);
}

void String::fromPascalString(const uint8* p)
{
    if (!p) {
        assign(kEmptyString8);
        return;
    }
    // The first byte holds the length, 0 to 255, and the characters follow without needing a
    // terminator.
    assign(reinterpret_cast<const char8*>(p + 1), p[0], false);
}

// Writes a length byte, at most 255 characters and a terminating zero, so out needs up to 257
// bytes: 300 characters are cut to 255. A wide string is itself converted to 8-bit; if that fails,
// an empty text is written.
void String::toPascalString(uint8* out)
{
    if (!out)
        return;
    if (isWide && len > 0)
        toMultiByte(kDefaultSystemEncoding);
    uint32 n = (buffer8 && !isWide) ? len : 0;
    if (n > 255)
        n = 255;
    out[0] = uint8(n);
    if (n)
        std::memcpy(out + 1, buffer8, n);
    out[n + 1] = 0;
}

} // namespace Ostrel
