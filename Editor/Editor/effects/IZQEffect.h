// The interfaces of the effect editor libraries: Qt plug-ins in the
// application's "plugins/fx" folder whose root object answers "IZQEffect/1.0"
// and one of "IZQEffectChFx/1.0" (channel strip) or "IZQEffectAurelX/1.0"
// (reverb). The effect windows create an editor through them and bind it to
// the parameter memory. Every call comes from the application's GUI thread.
//
// Binary contract with the libraries: slot order and identifiers are fixed.
#pragma once

#include "MemAPI.h"
#include "ZQ640Device.h"
#include "sdk/base/core/funknown.h"
#include "sdk/base/qpx/icomponent.h"

#include <QSize>
#include <QString>
#include <QtPlugin>

#include <vector>

class QWidget;

// What create() must be given, or it makes no editor: the interface's
// model code.
constexpr quint16 kZQEffectCheck =
    static_cast<quint16>((ZQ640Device::kModel1 << 8) | ZQ640Device::kModel2);

class IZQEffect {
public:
    virtual ~IZQEffect() {}

    // The library's editor as a child of parent; null unless check is
    // kZQEffectCheck. The library keeps it for the calls below, which do
    // nothing (or answer empty values) without one.
    virtual QWidget* create(QWidget* parent, quint16 check) = 0;
    // Binds the editor and its component to the parameter memory.
    virtual void setMemAPI(IZQMemAPI* api) = 0;
    // Channel strip: the DSP unit edited; reverb: channel 0.
    virtual void setCh(int ch) = 0;
    // The editor widget's size; 0 x 0 without one.
    virtual QSize size() = 0;
    // Channel strip: stereo or mono layout and class id; reverb: nothing.
    virtual void setStereo(bool stereo) = 0;
    // The component whose state a preset holds; null before setMemAPI.
    virtual Ostrel::Qpx::IComponent* getQpxComponent() = 0;
    // The class id written into presets saved now.
    virtual const Ostrel::FUID& uid() = 0;
    // Appends the class ids whose presets this library loads.
    virtual void loadUids(std::vector<Ostrel::FUID>& uids) = 0;
    // The effect's sample rate in hertz.
    virtual void setFs(int fs) = 0;
    // Why the component refused the last state handed to it (a preset
    // cut short or of another effect), in words; empty when it took it or
    // cannot say.
    virtual QString stateRefusal() { return QString(); }
};

class IZQEffectChFx {
public:
    // The channel-effect type edited (0: the channel strip).
    virtual int fxType() = 0;

protected:
    ~IZQEffectChFx() = default;
};

class IZQEffectAurelX {
public:
    // The reverb type edited: 0 hall, 1 room, 2 plate.
    virtual int revType() = 0;

protected:
    ~IZQEffectAurelX() = default;
};

Q_DECLARE_INTERFACE(IZQEffect, "IZQEffect/1.0")
Q_DECLARE_INTERFACE(IZQEffectChFx, "IZQEffectChFx/1.0")
Q_DECLARE_INTERFACE(IZQEffectAurelX, "IZQEffectAurelX/1.0")
