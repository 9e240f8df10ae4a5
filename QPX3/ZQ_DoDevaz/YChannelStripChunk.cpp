/*
 * Turns the strip's parameters, spot tables and table name into a tree of nested chunks and back.
 * When writing, a chunk is a YWriteBinChunk object and lasts as long as the object: construction
 * puts down a header with an empty length, destruction goes back and fills it in, so nested
 * objects give nested chunks. When reading, LoadBinALL walks the tree by setting the stream's
 * marker from the lengths in the headers, and the private readers share its stream pointer. A
 * reader that meets bad data throws, and LoadBinALL turns the exception into the text of an
 * AnalyzerError.
 */
#include "YChannelStripChunk.h"

#include "framework/model/YStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const char kFormId[4] = {'C', 'H', 'S', 'T'};
const char kInfoId[4] = {'F', 'I', 'N', 'F'};
const char kZbdId[4] = {'Z', 'B', 'D', ' '};
const char kPrmId[4] = {'P', 'R', 'M', ' '};

bool sameId(const char a[4], const char b[4])
{
    return std::memcmp(a, b, 4) == 0;
}

}  // namespace

// ---- errors ---------------------------------------------------------------------

AnalyzerError::AnalyzerError() : error(false), message{} {}

void AnalyzerError::setError(const char* text)
{
    error = true;
    if (!text)
        text = "";
    const size_t n = std::strlen(text);
    if (n >= sizeof message) {
        std::memcpy(message, text, 1020);
        std::memcpy(message + 1020, "...", 4);
    } else {
        std::memcpy(message, text, n + 1);
    }
}

const char* DoDevazFileException::CodeMessage(int code)
{
    static const char* const kMessages[] = {
        "No Error.\n",
        "It's not DoDevaz file.\n",
        "The chunk ID is abnormal.\n",
        "The chunk size is abnormal.\n",
        "No file information chunk.\n",
        "Error that can't be recognized.\n",
    };
    // The bound comes before the lookup: a code of -1 or 9 gives the text of kChunkError_Unknown,
    // the table's last.
    if (code < 0 || code > kChunkError_Unknown)
        code = kChunkError_Unknown;
    return kMessages[code];
}

DoDevazFileException::DoDevazFileException(int code) : message{}
{
    std::snprintf(message, sizeof message, "%s", CodeMessage(code));
}

// Three pieces make the text: the read or write line, the reason, and the marker at the time of
// the throw. chunkWhole in the effect cuts off the first and the last by their wording, so a
// change here has to be made there too.
DoDevazFileBinException::DoDevazFileBinException(bool read, int code, YStream& stream)
{
    char head[64];
    char tail[64];
    std::snprintf(head, sizeof head, "%s csv-file error.\n", read ? "read" : "write");
    std::snprintf(tail, sizeof tail, "file-pos : 0x%08lx", static_cast<unsigned long>(stream.GetMarker()));
    std::snprintf(message, sizeof message, "%s%s%s", head, CodeMessage(code), tail);
}

// ---- writer -----------------------------------------------------------------------

YWriteBinChunk::YWriteBinChunk(YStream& s, int order, const char id[4]) : YBinChunk(s, order), start(0)
{
    WriteID(id);
    Write64(0);
    // Taken after the 16 header bytes, so start - 8 is the length field and the body is counted
    // from start.
    start = stream.GetMarker();
}

// The marker ends at the chunk's end again, which lets the enclosing chunk go on writing behind
// it. An inner chunk has to be gone before its parent writes more or is destroyed. For "CHST" the
// inner ones take 24 + 612 + 104 bytes, so 740 is filled in.
YWriteBinChunk::~YWriteBinChunk()
{
    const long end = stream.GetMarker();
    stream.SetMarker(start - 8, kQRP_StreamFrom_Begin);
    Write64(end - start);
    stream.SetMarker(end, kQRP_StreamFrom_Begin);
}

void YWriteBinChunk::WriteID(const char id[4])
{
    const unsigned char bytes[8] = {0, 0, 0, 0, static_cast<unsigned char>(id[0]), static_cast<unsigned char>(id[1]),
                                    static_cast<unsigned char>(id[2]), static_cast<unsigned char>(id[3])};
    WriteBytes(bytes, 8);
}

void YWriteBinChunk::Write64(int64_t value)
{
    unsigned char bytes[8];
    // Shifts make the byte order independent of the host: 740 is 0x2E4 and goes out as E4 02 and
    // six zeros.
    const uint64_t u = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(u >> (8 * i));
    WriteBytes(bytes, 8);
}

void YWriteBinChunk::Write16(int16_t value)
{
    const uint16_t u = static_cast<uint16_t>(value);
    const unsigned char bytes[2] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8)};
    WriteBytes(bytes, 2);
}

void YWriteBinChunk::WriteFloat(float value)
{
    uint32_t u;
    std::memcpy(&u, &value, 4);
    const unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                    static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    WriteBytes(bytes, 4);
}

void YWriteBinChunk::WriteBytes(const void* data, long length)
{
    stream.Write(data, length);
}

void YWriteBinChunk::WriteBinFileInfoChunk()
{
    YWriteBinChunk info(stream, byteOrder, kInfoId);
    info.Write64(kChunk_Version);
}

void YWriteBinChunk::WriteBinZBDChunk(const char name[kChunk_NameSize],
                                      const short tables[kChunk_Tables][kChunk_Entries])
{
    YWriteBinChunk zbd(stream, byteOrder, kZbdId);
    zbd.WriteBytes(name, kChunk_NameSize);
    for (int t = 0; t < kChunk_Tables; ++t) {
        for (int e = 0; e < kChunk_Entries; ++e)
            zbd.Write16(tables[t][e]);
    }
}

void YWriteBinChunk::WriteBinPluginParamChunk(const float params[kChunk_Params])
{
    YWriteBinChunk prm(stream, byteOrder, kPrmId);
    for (int i = 0; i < kChunk_Params; ++i)
        prm.WriteFloat(params[i]);
}

// ---- reader ------------------------------------------------------------------------

YChannelStripChunk::YChannelStripChunk() : stream(nullptr), byteOrder(CheckEndianKind()) {}

int YChannelStripChunk::CheckEndianKind()
{
    const uint32_t probe = 0x31323334;  // "1234" from the most significant byte
    char bytes[4];
    std::memcpy(bytes, &probe, 4);
    if (std::memcmp(bytes, "4321", 4) == 0)
        return 0;
    if (std::memcmp(bytes, "1234", 4) == 0)
        return 1;
    return -1;
}

// "FINF" has to come first, as the reader looks for it right behind the "CHST" header; the other
// two are found by id in any order. Each call closes its own chunk before it returns, and form
// closes last.
void YChannelStripChunk::SaveBinALL(YStream& s, const float params[kChunk_Params], const char name[kChunk_NameSize],
                                    const short tables[kChunk_Tables][kChunk_Entries])
{
    YWriteBinChunk form(s, byteOrder, kFormId);
    form.WriteBinFileInfoChunk();
    form.WriteBinZBDChunk(name, tables);
    form.WriteBinPluginParamChunk(params);
}

void YChannelStripChunk::ReadBytes(void* data, long length)
{
    if (stream->Read(data, length) != length)
        throw DoDevazFileBinException(true, kChunkError_BadSize, *stream);
}

int64_t YChannelStripChunk::Read64()
{
    unsigned char b[8];
    ReadBytes(b, 8);
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
        u = u << 8 | b[i];
    return static_cast<int64_t>(u);
}

int16_t YChannelStripChunk::Read16()
{
    unsigned char b[2];
    ReadBytes(b, 2);
    // Through uint16_t the sign survives: FF FF is 65535 and then -1, the mark of an unset table
    // entry.
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
}

float YChannelStripChunk::ReadFloat()
{
    unsigned char b[4];
    ReadBytes(b, 4);
    const uint32_t u = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

void YChannelStripChunk::ReadID(char id[4])
{
    unsigned char b[8];
    std::memcpy(id, "----", 4);
    if (stream->Read(b, 8) != 8)
        return;
    if (b[0] | b[1] | b[2] | b[3])
        return;  // not an id of ours; stays "----"
    std::memcpy(id, b + 4, 4);
}

// A header that does not fit before `limit` reads as "----" with length 0.
YChannelStripChunk::Header YChannelStripChunk::ReadBinChunkHeader(long limit)
{
    Header h;
    std::memcpy(h.id, "----", 4);
    h.length = 0;
    h.start = stream->GetMarker();
    if (h.start < 0 || limit - h.start < kChunk_HeaderSize)
        return h;
    unsigned char b[16];
    if (stream->Read(b, 16) != 16) {
        stream->SetMarker(h.start, kQRP_StreamFrom_Begin);
        return h;
    }
    if (!(b[0] | b[1] | b[2] | b[3]))
        std::memcpy(h.id, b + 4, 4);
    uint64_t u = 0;
    for (int i = 15; i >= 8; --i)
        u = u << 8 | b[i];
    h.length = static_cast<int64_t>(u);
    // With negative lengths gone here, the callers need only compare sizes, and a jump over a body
    // cannot go backwards.
    if (h.length < 0)
        throw DoDevazFileBinException(true, kChunkError_BadSize, *stream);
    return h;
}

YChannelStripChunk::Header YChannelStripChunk::ReadBinFormChunk(long limit)
{
    Header h = ReadBinChunkHeader(limit);
    if (!sameId(h.id, kFormId))
        throw DoDevazFileBinException(true, kChunkError_NotDoDevaz, *stream);
    return h;
}

void YChannelStripChunk::ReadBinFileInfoChunk(long limit)
{
    const Header h = ReadBinChunkHeader(limit);
    if (!sameId(h.id, kInfoId))
        throw DoDevazFileBinException(true, kChunkError_NoFileInfo, *stream);
    // At least the version's 8 bytes, at most what is left in "CHST" behind this header. The
    // subtraction is done on the known positions, so a huge length cannot overflow a sum.
    if (h.length < 8 || h.length > limit - h.start - kChunk_HeaderSize)
        throw DoDevazFileBinException(true, kChunkError_BadSize, *stream);
    Read64();  // the version; not compared
    stream->SetMarker(long(h.start + kChunk_HeaderSize + h.length), kQRP_StreamFrom_Begin);
}

void YChannelStripChunk::ReadBinZBDChunk(const Header& h, char name[kChunk_NameSize],
                                         short tables[kChunk_Tables][kChunk_Entries])
{
    if (!sameId(h.id, kZbdId))
        throw DoDevazFileBinException(true, kChunkError_BadId, *stream);
    if (h.length < kChunk_NameSize + 2 * kChunk_Tables * kChunk_Entries)
        throw DoDevazFileBinException(true, kChunkError_BadSize, *stream);
    ReadBytes(name, kChunk_NameSize);
    // A name without a zero among its 256 bytes would otherwise run on past the buffer when used
    // as a string.
    name[kChunk_NameSize - 1] = 0;
    for (int t = 0; t < kChunk_Tables; ++t) {
        for (int e = 0; e < kChunk_Entries; ++e)
            tables[t][e] = Read16();
    }
}

void YChannelStripChunk::ReadBinPluginParamChunk(const Header& h, float params[kChunk_Params])
{
    if (!sameId(h.id, kPrmId))
        throw DoDevazFileBinException(true, kChunkError_BadId, *stream);
    // A body of 40 bytes gives 10 values and leaves params[10] onwards as the caller set them;
    // what lies past 22 values is ignored.
    const int64_t n = std::min<int64_t>(h.length / 4, kChunk_Params);
    for (int64_t i = 0; i < n; ++i)
        params[i] = ReadFloat();
}

// Chunks with an unknown id are passed over: LoadBinALL moves the marker behind them.
void YChannelStripChunk::ReadBinOtherChunk(const Header&) {}

void YChannelStripChunk::LoadBinALL(YStream& s, AnalyzerError& error, float params[kChunk_Params],
                                    char name[kChunk_NameSize], short tables[kChunk_Tables][kChunk_Entries],
                                    ChunkContents* contents)
{
    stream = &s;
    ChunkContents found;
    try {
        const long streamEnd = s.GetLength();
        const Header form = ReadBinFormChunk(streamEnd);
        const long body = form.start + kChunk_HeaderSize;
        // Bounded by the stream as well as by its own length.
        const long formEnd = body + long(std::min<int64_t>(form.length, int64_t(streamEnd - body)));
        // For a state saved here 740 == 756 - 16; bytes behind "CHST", or a length beyond the
        // stream, make it false.
        found.fills = form.length == int64_t(streamEnd - body);
        ReadBinFileInfoChunk(formEnd);
        // Each round moves the marker on by at least the 16 header bytes, so the loop ends. A
        // remainder too small for a header comes back as "----" and counts as a bad size.
        while (s.GetMarker() < formEnd) {
            const Header h = ReadBinChunkHeader(formEnd);
            if (h.length > formEnd - h.start - kChunk_HeaderSize || sameId(h.id, "----"))
                throw DoDevazFileBinException(true, kChunkError_BadSize, s);
            if (sameId(h.id, kPrmId)) {
                ReadBinPluginParamChunk(h, params);
                found.params = true;
                found.paramLength = h.length;
            } else if (sameId(h.id, kZbdId)) {
                ReadBinZBDChunk(h, name, tables);
                found.tables = true;
            } else {
                ReadBinOtherChunk(h);
            }
            // Set from the header, not from what the body's reader consumed, so unread bodies and
            // overlong ones end at the right place.
            s.SetMarker(long(h.start + kChunk_HeaderSize + h.length), kQRP_StreamFrom_Begin);
        }
    } catch (const DoDevazFileException& e) {
        error.setError(e.what());
    } catch (const std::exception&) {
        error.setError(DoDevazFileException::CodeMessage(kChunkError_Unknown));
    }
    // Written after an error too, with what had been found up to then.
    if (contents)
        *contents = found;
    stream = nullptr;
}
