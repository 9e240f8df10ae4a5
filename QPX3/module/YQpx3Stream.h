// The framework's stream over a byte stream of the plug-in standard, for
// effect chunks. Holds one reference to the stream.
#pragma once

#include "framework/model/YStream.h"

#include "sdk/base/streams/ibstream.h"

class YQpx3Stream : public YStream {
public:
    explicit YQpx3Stream(Ostrel::IBStream* stream);
    ~YQpx3Stream() override;

    // Bytes moved; 0 on failure.
    long Read(void* buffer, long length) override;
    long Write(const void* data, long length) override;
    long SetMarker(long offset, QRP_StreamFrom from) override;
    long GetMarker() override;
    long GetLength() override;

private:
    YQpx3Stream(const YQpx3Stream&) = delete;
    YQpx3Stream& operator=(const YQpx3Stream&) = delete;
    Ostrel::IBStream* stream;
};
