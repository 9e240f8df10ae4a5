// The reverb's factory: the effect, its processing core, the reverb storage
// with the twelve parameters and six programs (the build's first program
// selected) and the editor. The hall, room and plate builds share it; the
// build's reverb type is the constructor argument.
#pragma once

#include "module/YQrpFactory.h"

namespace aurel {

class YQrpPluginFactory : public YQrpFactory {
public:
    explicit YQrpPluginFactory(long type) : mType(type) {}
    ~YQrpPluginFactory() override = default;

    YEffect* CreateEffect(YEffectWrapper* wrapper) override;
    YPluginCore* CreatePluginCore(YEffect* effect) override;
    YM7QParameterStorage* CreateParameterStorage(YEffect* effect, long kind) override;
    YGuiEditor* CreateGuiEditor(YEditorWrapper* wrapper) override;

    long GetReverbType() const { return mType; }

private:
    long mType;
};

// The factory of the build linked (its type from the build identity), with
// count 1.
YQrpFactory* CreateQrpFactoryInstance();

} // namespace aurel
