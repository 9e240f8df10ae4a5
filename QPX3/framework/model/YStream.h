// Byte streams: raw reads and writes with a position marker, and text lines
// with replaceable line-end rules. YMemoryStream works on a caller's buffer;
// YNullStream only counts (an effect measures its chunk with it). A stream
// belongs to one caller at a time. Byte order is the caller's business.
#pragma once

enum QRP_StreamFrom {
    kQRP_StreamFrom_Begin = 0,
    kQRP_StreamFrom_Current = 1,
    kQRP_StreamFrom_End = 2,
};

class YStream {
public:
    // buffer holds length + 1 bytes: the line and its terminator.
    typedef long (*ReadLineFunc)(YStream& stream, char* buffer, long length, const char* delimiters);
    typedef long (*WriteLineFunc)(YStream& stream, const char* text, long length);

    YStream();
    virtual ~YStream();

    virtual long Read(void* buffer, long length) = 0;
    virtual long Write(const void* data, long length) = 0;
    virtual long SetMarker(long offset, QRP_StreamFrom from) = 0;
    virtual long GetMarker() = 0;
    virtual long GetLength() = 0;
    virtual long ReadLine(char* buffer, long length, const char* delimiters);
    // length 0: the text's own length.
    virtual long WriteLine(const char* text, long length);
    virtual void SetReadLineFunc(ReadLineFunc func);
    virtual void SetWriteLineFunc(WriteLineFunc func);

    static long ReadLineANY(YStream& stream, char* buffer, long length, const char* delimiters);
    static long WriteLineLF(YStream& stream, const char* text, long length);
    static long WriteLineCR(YStream& stream, const char* text, long length);
    static long WriteLineCRLF(YStream& stream, const char* text, long length);

private:
    ReadLineFunc readLineFunc;
    WriteLineFunc writeLineFunc;
};

class YMemoryStream : public YStream {
public:
    // The buffer is not owned; length bytes of it are valid data.
    YMemoryStream(void* buffer, long capacity, long length);

    long Read(void* buffer, long length) override;
    long Write(const void* data, long length) override;
    long SetMarker(long offset, QRP_StreamFrom from) override;
    long GetMarker() override;
    long GetLength() override;

private:
    unsigned char* buffer;
    long capacity;
    long length;
    long marker;
};

class YNullStream : public YStream {
public:
    YNullStream();

    long Read(void* buffer, long length) override;
    long Write(const void* data, long length) override;
    long SetMarker(long offset, QRP_StreamFrom from) override;
    long GetMarker() override;
    long GetLength() override;

private:
    long length;
    long marker;
};
