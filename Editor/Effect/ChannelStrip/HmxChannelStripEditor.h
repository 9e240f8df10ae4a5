// The channel strip's editor host: device parameters 83 to 103 and the
// selected spot data (126) of one channel-strip unit, and the unit's meters.
#pragma once

#include "HmxEditor/HmxEditor.h"

#include "ModelService.h"

class MeterObserver;

// [main thread] all methods except the observers (see HmxEditor).
class HmxChannelStripEditor : public HmxEditor {
    Q_OBJECT
public:
    explicit HmxChannelStripEditor(QWidget* parent);
    ~HmxChannelStripEditor() override;

    void setMemAPI(IZQMemAPI* api) override;
    void setCh(int ch) override;
    void setStereo(bool stereo) override;
    void InvalidParameterChanged(int address, int value) override;
    // values[64 + 2ch] gain reduction, [80 + 2b] and [82 + 2b] the level
    // pair; a block too short for them leaves the meters alone.
    void meterChanged(const uint32_t* values, uint32_t count) override;
    virtual float EqMeterToQRPMeter(uint32_t value);
    virtual float GrMeterToQRPMeter(uint32_t value);

    bool stereo() const { return mStereo; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool mStereo = false;
    MeterObserver* mMeterObserver = nullptr;
    IModelService* mService = nullptr;
};
