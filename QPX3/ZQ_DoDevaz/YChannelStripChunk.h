// The channel strip's state chunk: a tree of chunks, each a 16-byte header
// (id as the low 32 bits of a big-endian 64-bit number, body length as a
// little-endian signed 64-bit number) and its body:
//   "CHST" { "FINF" {version 2}, "ZBD " {name[256], 10 x 17 int16},
//            "PRM " {22 x float} }                       756 bytes in all
// Numbers in bodies are little-endian. The widths are fixed, whatever the
// platform's long.
//
// The reader trusts nothing: every length is checked against the chunk that
// holds it and against the stream, so a truncated or lying chunk ends with
// an error instead of a loop or a read past its end.
#pragma once

#include <cstdint>
#include <exception>

class YStream;

enum {
    kChunk_HeaderSize = 16,
    kChunk_NameSize = 256,
    kChunk_Params = 22,
    kChunk_Tables = 10,
    kChunk_Entries = 17,
    kChunk_Version = 2,
    kChunk_TotalSize = 756,
};

// Error codes of the reader.
enum {
    kChunkError_None = 0,
    kChunkError_NotDoDevaz = 1,
    kChunkError_BadId = 2,
    kChunkError_BadSize = 3,
    kChunkError_NoFileInfo = 4,
    kChunkError_Unknown = 5,
};

class AnalyzerError {
public:
    AnalyzerError();
    // Texts of 1024 characters or more keep their first 1020 and "...".
    void setError(const char* text);
    bool isError() const { return error; }
    const char* getMessage() const { return message; }

private:
    bool error;
    char message[1024];
};

class DoDevazFileException : public std::exception {
public:
    explicit DoDevazFileException(int code);
    const char* what() const noexcept override { return message; }
    static const char* CodeMessage(int code);

protected:
    DoDevazFileException() : message{} {}
    char message[1024];
};

class DoDevazFileBinException : public DoDevazFileException {
public:
    DoDevazFileBinException(bool read, int code, YStream& stream);
};

class YBinChunk {
public:
    YBinChunk(YStream& stream, int byteOrder) : stream(stream), byteOrder(byteOrder) {}

protected:
    YStream& stream;
    int byteOrder;
};

// Writes its header at construction; the destructor fills in the length.
class YWriteBinChunk : public YBinChunk {
public:
    YWriteBinChunk(YStream& stream, int byteOrder, const char id[4]);
    ~YWriteBinChunk();

    void WriteID(const char id[4]);
    void Write64(int64_t value);
    void Write16(int16_t value);
    void WriteFloat(float value);
    void WriteBytes(const void* data, long length);

    void WriteBinFileInfoChunk();
    void WriteBinZBDChunk(const char name[kChunk_NameSize], const short tables[kChunk_Tables][kChunk_Entries]);
    void WriteBinPluginParamChunk(const float params[kChunk_Params]);

private:
    long start;  // just after the header
};

// What LoadBinALL found besides errors.
struct ChunkContents {
    bool params = false;
    bool tables = false;
    int64_t paramLength = 0;  // bytes of the "PRM " block
    bool fills = false;       // "CHST" ends exactly where the stream does
};

class YChannelStripChunk {
public:
    YChannelStripChunk();

    // 0 little-endian, 1 big-endian, -1 neither.
    static int CheckEndianKind();

    void SaveBinALL(YStream& stream, const float params[kChunk_Params], const char name[kChunk_NameSize],
                    const short tables[kChunk_Tables][kChunk_Entries]);
    // Fills what the chunk holds and leaves the rest; on a format error sets
    // `error`. The buffers may have been written before an error: read into
    // copies when that matters. Throws nothing.
    void LoadBinALL(YStream& stream, AnalyzerError& error, float params[kChunk_Params], char name[kChunk_NameSize],
                    short tables[kChunk_Tables][kChunk_Entries], ChunkContents* contents = nullptr);

private:
    struct Header {
        char id[4];
        int64_t length;
        long start;  // position of the header
    };
    void ReadID(char id[4]);
    Header ReadBinChunkHeader(long limit);
    Header ReadBinFormChunk(long limit);
    void ReadBinFileInfoChunk(long limit);
    void ReadBinZBDChunk(const Header& h, char name[kChunk_NameSize], short tables[kChunk_Tables][kChunk_Entries]);
    void ReadBinPluginParamChunk(const Header& h, float params[kChunk_Params]);
    void ReadBinOtherChunk(const Header& h);
    int64_t Read64();
    int16_t Read16();
    float ReadFloat();
    void ReadBytes(void* data, long length);

    YStream* stream;
    int byteOrder;
};
