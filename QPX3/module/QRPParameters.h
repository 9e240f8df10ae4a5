// The standard parameters a framework controller publishes: one per storage
// parameter, the meters and the MIDI controllers.
#pragma once

#include "sdk/component/parameters.h"

class YParameterStorageBase;
class YM7QParameterStorage;

enum : Ostrel::int32 {
    kQpx3ParamCanAutomate = Ostrel::Qpx::ParameterInfo::kCanAutomate,
    kQpx3ParamReadOnly = Ostrel::Qpx::ParameterInfo::kIsReadOnly,
    kQpx3ParamIsBypass = 0x10000,
};

// The ASCII text as a 16-bit text of at most 127 characters.
void QpxSetText(Ostrel::Qpx::String128 out, const char* text);

class QRPParameter : public Ostrel::Qpx::Parameter {
public:
    QRPParameter(long index, YParameterStorageBase* storage);
    // Re-reads title, flags, steps and default, and takes the current value.
    virtual void SetParameterStorage(YParameterStorageBase* storage, long index);
    void toString(Ostrel::Qpx::ParamValue value, Ostrel::Qpx::String128 text) const override;
    bool fromString(const Ostrel::char16* text, Ostrel::Qpx::ParamValue& value) const override;
    Ostrel::Qpx::ParamValue toPlain(Ostrel::Qpx::ParamValue value) const override;
    Ostrel::Qpx::ParamValue toNormalized(Ostrel::Qpx::ParamValue plain) const override;

protected:
    long index;
    YParameterStorageBase* storage;
};

class QRPVuParameter : public Ostrel::Qpx::Parameter {
public:
    explicit QRPVuParameter(long meter);
};

class QRPMidiParameter : public Ostrel::Qpx::Parameter {
public:
    explicit QRPMidiParameter(long controller);
};

// The device-linked kinds: a device-mapped effect parameter, and a meter
// with the storage's name, label and text.
class QRPXJParameter : public QRPParameter {
public:
    QRPXJParameter(long index, YM7QParameterStorage* storage);
};

class QRPXJMeterParameter : public Ostrel::Qpx::Parameter {
public:
    QRPXJMeterParameter(long meter, YM7QParameterStorage* storage);
    void toString(Ostrel::Qpx::ParamValue value, Ostrel::Qpx::String128 text) const override;
    bool fromString(const Ostrel::char16* text, Ostrel::Qpx::ParamValue& value) const override;

private:
    long meter;
    YM7QParameterStorage* storage;
};
