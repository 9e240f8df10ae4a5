/*
 * Turns the framework's stream calls into IBStream calls and its result codes into plain counts
 * and positions, with 0 for a failure or a null stream. The position is the wrapped stream's own,
 * so reads, writes and seeks share it with its other users.
 */
#include "module/YQpx3Stream.h"

using namespace Ostrel;

YQpx3Stream::YQpx3Stream(IBStream* s) : stream(s)
{
    if (stream)
        stream->addRef();
}

YQpx3Stream::~YQpx3Stream()
{
    if (stream)
        stream->release();
}

long YQpx3Stream::Read(void* buffer, long length)
{
    int32 done = 0;
    if (!stream || length <= 0)
        return 0;
    // A short read at the end still moved bytes.
    stream->read(buffer, int32(length), &done);
    // The count decides, not the result code: 100 bytes asked for and 40 reported gives 40.
    return done > 0 ? done : 0;
}

long YQpx3Stream::Write(const void* data, long length)
{
    int32 done = 0;
    if (!stream || length <= 0)
        return 0;
    stream->write(const_cast<void*>(data), int32(length), &done);
    return done > 0 ? done : 0;
}

long YQpx3Stream::SetMarker(long offset, QRP_StreamFrom from)
{
    int32 mode = IBStream::kIBSeekSet;
    if (from == kQRP_StreamFrom_Current)
        mode = IBStream::kIBSeekCur;
    else if (from == kQRP_StreamFrom_End)
        mode = IBStream::kIBSeekEnd;
    int64 pos = 0;
    if (!stream || stream->seek(offset, mode, &pos) != resultOk)
        return 0;
    return long(pos);
}

long YQpx3Stream::GetMarker()
{
    int64 pos = 0;
    if (!stream || stream->tell(&pos) != resultOk)
        return 0;
    return long(pos);
}

// Measures by seeking to the end, then goes back to the saved position so that the next read or
// write continues where it was.
long YQpx3Stream::GetLength()
{
    int64 here = 0, end = 0;
    if (!stream || stream->tell(&here) != resultOk)
        return 0;
    stream->seek(0, IBStream::kIBSeekEnd, &end);
    stream->seek(here, IBStream::kIBSeekSet);
    return long(end);
}
