// libRevRoom_ZQ640: the plug-in object through which the application
// creates the room reverb's editor.
#pragma once

#include "HmxEditor/HmxPluginBase.h"

class RevRoom : public HmxReverbPluginBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "IZQEffect/1.0")
    Q_INTERFACES(IZQEffect IZQEffectAurelX)
public:
    RevRoom();

protected:
    HmxEditor* makeEditor(QWidget* parent) override;
};
