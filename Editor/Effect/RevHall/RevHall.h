// libRevHall_ZQ640: the plug-in object through which the application
// creates the hall reverb's editor.
#pragma once

#include "HmxEditor/HmxPluginBase.h"

class RevHall : public HmxReverbPluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "IZQEffect/1.0")
    Q_INTERFACES(IZQEffect IZQEffectAurelX)
public:
    RevHall();

protected:
    HmxEditor* makeEditor(QWidget* parent) override;
};
