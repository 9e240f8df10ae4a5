// The channel strip's classes as the editor library builds them: the bypass
// stays local (no coupling of the section bypasses), the state chunk is
// written in the 720-byte form (and read in either), the storage registers only the selected spot data and has
// no meters, and the editor picks its layout from the storage's stereo flag
// at run time.
#pragma once

#include "HmxEditor/HmxDeviceStorage.h"

#include "ZQ_DoDevaz/YChannel_StripEffect.h"
#include "ZQ_DoDevaz/YChannel_StripStorage.h"
#include "ZQ_DoDevaz/editor/YChannel_StripEditor.h"


// [main thread] all methods.
class ChannelStripLibEffect : public YChannel_StripEffect {
public:
    using YChannel_StripEffect::YChannel_StripEffect;
    void SetParameter(long index, float value) override;
    long GetChunkSize() override;
    void GetChunk(YStream& stream) override;
};

// [main thread] all methods.
class ChannelStripLibStorage : public HmxDeviceStorage<YChannel_StripStorage> {
public:
    ChannelStripLibStorage();
    // The selected spot data (126) only.
    void RegisterMemObserver(IZQMemAPI* api, uint16_t channel, IMemObserver* observer) override;
    void UnregisterMemObserver(IZQMemAPI* api, uint16_t channel, IMemObserver* observer) override;
    uint16_t MeterQRPIndexToM7QIndex(long) const override { return 0xFFFF; }
};

// [main thread] all methods.
class ChannelStripLibGui : public YChannel_StripEditor {
public:
    explicit ChannelStripLibGui(YEditorWrapper* wrapper) : YChannel_StripEditor(wrapper, false) {}
    // Background and level meter after the storage's stereo flag.
    void ChangeDispEqMeter() override;
    // The background image the flag picks.
    const char* StereoBackgroundName() const;
};
