/*
 * Keeps one ring of pending meter values per channel, which it creates and deletes, and forwards
 * calls to the rings. A value waits until DecFrame has brought its frame to 0 or below; Update
 * then makes it the one GetValue returns. Writes to a channel out of range are ignored, and reads
 * give 0.
 */
#include "framework/model/YVuBuffer.h"

#include <cstddef>

YVuBuffer::YVuBuffer(long count, float initValue)
{
    for (long c = 0; c < count; ++c) {
        channels.push_back(new YTemplateVuBufferInfo<float, 256>);
        channels.back()->Initialize(initValue);
    }
}

YVuBuffer::~YVuBuffer()
{
    for (YTemplateVuBufferInfo<float, 256>* c : channels)
        delete c;
}

void YVuBuffer::SetValue(long channel, float value, long frame)
{
    if (ValidChannel(channel))
        channels[size_t(channel)]->SetValue(value, frame);
}

float YVuBuffer::GetValue(long channel) const
{
    float value = 0.0f;
    if (ValidChannel(channel))
        channels[size_t(channel)]->GetCurValue(value);
    return value;
}

void YVuBuffer::SetOffsetFrame(long frame)
{
    for (YTemplateVuBufferInfo<float, 256>* c : channels)
        c->SetOffsetFrame(frame);
}

void YVuBuffer::DecFrame(long frames)
{
    for (YTemplateVuBufferInfo<float, 256>* c : channels) {
        // Ageing comes first, so a value at frame 500 is published by a 512-frame block in this
        // same call.
        c->DecFrame(frames);
        c->Update();
    }
}

void YVuBuffer::Update()
{
    for (YTemplateVuBufferInfo<float, 256>* c : channels)
        c->Update();
}

void YVuBuffer::ResetValue(long channel, float value)
{
    if (ValidChannel(channel))
        channels[size_t(channel)]->Initialize(value);
}

void YVuBuffer::ResetAllValue(float value)
{
    for (YTemplateVuBufferInfo<float, 256>* c : channels)
        c->Initialize(value);
}

long YVuBuffer::GetNumVuChannels() const
{
    return long(channels.size());
}
