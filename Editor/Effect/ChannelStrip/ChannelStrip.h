// libChannelStrip_ZQ640: the plug-in object through which the application
// creates the channel-strip editor.
#pragma once

#include "HmxEditor/HmxPluginBase.h"

class ChannelStrip : public HmxPluginBase, public IZQEffectChFx {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "IZQEffect/1.0")
    Q_INTERFACES(IZQEffect IZQEffectChFx)
public:
    ChannelStrip();

    // The stereo id while an editor in stereo mode exists, else the mono id.
    const Ostrel::FUID& uid() override;
    // Mono, then stereo.
    void loadUids(std::vector<Ostrel::FUID>& uids) override;
    int fxType() override { return 0; }

protected:
    HmxEditor* makeEditor(QWidget* parent) override;

private:
    Ostrel::FUID mMonoUid;
    Ostrel::FUID mStereoUid;
};
