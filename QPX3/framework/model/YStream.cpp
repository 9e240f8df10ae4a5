/*
 * Builds text lines on the raw stream calls and implements a stream over a caller's buffer and one
 * that only counts. Line calls go through replaceable functions. The reading rule fetches a whole
 * block, finds the line end in it and sets the marker back to just behind that, so it needs a
 * stream that can seek backwards. In both streams a seek stays within the existing data, and only
 * a write makes the length grow.
 */
#include "framework/model/YStream.h"

#include <cstring>

YStream::YStream() : readLineFunc(&YStream::ReadLineANY), writeLineFunc(&YStream::WriteLineLF) {}

YStream::~YStream() {}

long YStream::ReadLine(char* buffer, long length, const char* delimiters)
{
    return readLineFunc ? readLineFunc(*this, buffer, length, delimiters) : 0;
}

long YStream::WriteLine(const char* text, long length)
{
    if (!text)
        return 0;
    if (length == 0)
        length = long(std::strlen(text));
    return writeLineFunc ? writeLineFunc(*this, text, length) : 0;
}

void YStream::SetReadLineFunc(ReadLineFunc func)
{
    readLineFunc = func;
}

void YStream::SetWriteLineFunc(WriteLineFunc func)
{
    writeLineFunc = func;
}

namespace {

// Cuts text at the first occurrence of the pattern; returns true on a hit.
bool CutAt(char* text, long& lineLength, long& consumed, const char* pattern)
{
    // The search stops at the terminator, so after one cut a later call can only find a hit
    // further to the left.
    const char* hit = std::strstr(text, pattern);
    if (!hit)
        return false;
    const long position = long(hit - text);
    text[position] = 0;
    lineLength = position;
    consumed = position + long(std::strlen(pattern));
    return true;
}

} // namespace

long YStream::ReadLineANY(YStream& stream, char* buffer, long length, const char* delimiters)
{
    if (!buffer || length < 0)
        return 0;
    const long start = stream.GetMarker();
    long n = length > 0 ? stream.Read(buffer, length) : 0;
    if (n < 0)
        n = 0;
    if (n > length)
        n = length;
    // n can equal length, which is why the buffer needs length + 1 bytes.
    buffer[n] = 0;
    // An embedded zero byte ends the text read.
    long lineLength = long(std::strlen(buffer));
    // Without a cut everything read is consumed, so the next call continues a line longer than
    // length.
    long consumed = n;
    // The pair goes first. In "a\r\nb" it consumes 3 bytes; cutting at "\r" first would consume 2
    // and leave "\n" to be read as an extra empty line.
    CutAt(buffer, lineLength, consumed, "\r\n");
    CutAt(buffer, lineLength, consumed, "\r");
    CutAt(buffer, lineLength, consumed, "\n");
    if (delimiters) {
        for (const char* d = delimiters; *d; ++d) {
            const char pattern[2] = {*d, 0};
            CutAt(buffer, lineLength, consumed, pattern);
        }
    }
    // Gives back the bytes read beyond the line end.
    stream.SetMarker(start + consumed, kQRP_StreamFrom_Begin);
    return lineLength;
}

long YStream::WriteLineLF(YStream& stream, const char* text, long length)
{
    // The result counts the text only, not the line end written after it.
    const long written = stream.Write(text, length);
    stream.Write("\n", 1);
    return written;
}

long YStream::WriteLineCR(YStream& stream, const char* text, long length)
{
    const long written = stream.Write(text, length);
    stream.Write("\r", 1);
    return written;
}

long YStream::WriteLineCRLF(YStream& stream, const char* text, long length)
{
    const long written = stream.Write(text, length);
    stream.Write("\r", 1);
    stream.Write("\n", 1);
    return written;
}

// ---- YMemoryStream ----

YMemoryStream::YMemoryStream(void* buffer, long capacity, long length)
    : buffer(static_cast<unsigned char*>(buffer)), capacity(capacity < 0 || !buffer ? 0 : capacity),
      length(length < 0 ? 0 : length), marker(0)
{
    // A null buffer has capacity 0 and so ends up with length 0. The parameter hides the member,
    // hence this->.
    if (this->length > this->capacity)
        this->length = this->capacity;
}

long YMemoryStream::Read(void* out, long n)
{
    long k = length - marker;
    if (n < k)
        k = n;
    if (k < 1 || !out)
        return 0;
    std::memcpy(out, buffer + marker, size_t(k));
    marker += k;
    return k;
}

long YMemoryStream::Write(const void* data, long n)
{
    // Bounded by the capacity, not the length: a write that does not fit is cut short, and the
    // result says how much went in.
    long k = capacity - marker;
    if (n < k)
        k = n;
    if (k < 1 || !data)
        return 0;
    std::memcpy(buffer + marker, data, size_t(k));
    marker += k;
    // Overwriting inside the data keeps the length: with length 10, 3 bytes written at 4 move the
    // marker to 7 only.
    if (marker > length)
        length = marker;
    return k;
}

namespace {

long MoveMarker(long marker, long length, long offset, QRP_StreamFrom from)
{
    switch (from) {
    case kQRP_StreamFrom_Begin:
        marker = offset;
        break;
    case kQRP_StreamFrom_Current:
        marker += offset;
        break;
    case kQRP_StreamFrom_End:
        marker = length + offset;
        break;
    default:
        break;
    }
    // With length 10, an offset of -3 from the end gives 7, and 20 from the current position 5
    // stops at 10.
    if (marker < 0)
        marker = 0;
    if (marker > length)
        marker = length;
    return marker;
}

} // namespace

long YMemoryStream::SetMarker(long offset, QRP_StreamFrom from)
{
    marker = MoveMarker(marker, length, offset, from);
    return marker;
}

long YMemoryStream::GetMarker()
{
    return marker;
}

long YMemoryStream::GetLength()
{
    return length;
}

// ---- YNullStream ----

YNullStream::YNullStream() : length(0), marker(0) {}

long YNullStream::Read(void*, long n)
{
    // Moves as a real read would, but returns 0 because the buffer is left untouched.
    if (n > 0)
        marker = marker + n < length ? marker + n : length;
    return 0;
}

long YNullStream::Write(const void*, long n)
{
    if (n < 1)
        return 0;
    // No capacity limits this, so the length shows how much room the same writes need.
    marker += n;
    if (marker > length)
        length = marker;
    return n;
}

long YNullStream::SetMarker(long offset, QRP_StreamFrom from)
{
    marker = MoveMarker(marker, length, offset, from);
    return marker;
}

long YNullStream::GetMarker()
{
    return marker;
}

long YNullStream::GetLength()
{
    return length;
}
