// libRevPlate_ZQ640: the plug-in object through which the application
// creates the plate reverb's editor.
#pragma once

#include "HmxEditor/HmxPluginBase.h"

class RevPlate : public HmxReverbPluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "IZQEffect/1.0")
    Q_INTERFACES(IZQEffect IZQEffectAurelX)
public:
    RevPlate();

protected:
    HmxEditor* makeEditor(QWidget* parent) override;
};
