/*
 * Presents the effect's parameters and meters to the host as parameter objects. Names, flags,
 * steps and defaults are copied from the storage when a parameter is bound to it, while
 * conversions between normalized value, plain value and text ask the storage at each call. The
 * storage is held by plain pointer and is not deleted here, so it must outlive the objects that
 * use it.
 */
#include "module/QRPParameters.h"

#include "module/YM7QParameterStorage.h"
#include "module/YQpx3EffectWrapper.h"

#include <cstring>

using namespace Ostrel;
using namespace Ostrel::Qpx;

void QpxSetText(String128 out, const char* text)
{
    int i = 0;
    // Stops at 127 characters to leave room for the final zero; a null text gives an empty one.
    // The unsigned cast keeps byte 0xE9 as 0x00E9 instead of sign-extending it to 0xFFE9.
    for (; text && text[i] && i < 127; ++i)
        out[i] = char16(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}

QRPParameter::QRPParameter(long i, YParameterStorageBase* s) : index(i), storage(nullptr)
{
    SetParameterStorage(s, i);
}

void QRPParameter::SetParameterStorage(YParameterStorageBase* s, long i)
{
    storage = s;
    index = i;
    // Clears what an earlier storage left behind. With a null storage the parameter keeps just its
    // id.
    info = ParameterInfo{};
    info.id = ParamID(i);
    if (!storage)
        return;
    char text[256] = {};
    storage->GetParameterName(i, text, sizeof text - 1);
    QpxSetText(info.title, text);
    QpxSetText(info.shortTitle, text);
    // Empties the buffer so that the name cannot turn up as the unit if the storage writes no
    // label.
    text[0] = 0;
    storage->GetParameterLabel(i, text, sizeof text - 1);
    QpxSetText(info.units, text);
    const long flags = storage->GetFlags(i);
    info.flags = (flags & kQRP_ParameterFlag_NotAutomatable) ? 0 : kQpx3ParamCanAutomate;
    if (flags & kQRP_ParameterFlag_Bypass)
        info.flags |= kQpx3ParamIsBypass;
    const long kind = storage->GetKind(i);
    // Steps are one fewer than items: 4 items give 3 steps, a switch gives 1, and other kinds give
    // 0.
    info.stepCount = kind == kQRP_ParameterKind_Itemized ? int32(storage->GetNumItems(i) - 1)
                     : kind == kQRP_ParameterKind_Bool   ? 1
                                                         : 0;
    info.defaultNormalizedValue = storage->GetNormalizedDefaultValue(i);
    info.unitId = int32(storage->GetGroupID(i));
    valueNormalized = storage->GetNormalizedValue(i);
}

void QRPParameter::toString(ParamValue value, String128 text) const
{
    char buffer[256] = {};
    if (storage)
        storage->NormalizedToDisplay(index, float(value), buffer, 255);
    QpxSetText(text, buffer);
}

bool QRPParameter::fromString(const char16* text, ParamValue& value) const
{
    if (!storage || !text)
        return false;
    char buffer[256] = {};
    // Characters outside ASCII become '?', and the zeroed buffer keeps its end mark after at most
    // 255 of them.
    for (int i = 0; i < 255 && text[i]; ++i)
        buffer[i] = text[i] < 0x80 ? char(text[i]) : '?';
    float v = 0;
    if (!storage->DisplayToNormalized(index, buffer, v))
        return false;
    // Written only on success, so a text that cannot be read leaves the caller's value as it was.
    value = v;
    return true;
}

ParamValue QRPParameter::toPlain(ParamValue value) const
{
    // Without a storage the value passes through unchanged, here and in toNormalized.
    return storage ? storage->NormalizedToYLib(index, float(value)) : value;
}

ParamValue QRPParameter::toNormalized(ParamValue plain) const
{
    return storage ? storage->YLibToNormalized(index, float(plain)) : plain;
}

QRPVuParameter::QRPVuParameter(long meter)
{
    // Meter ids are offset by their own base, which sets them apart from parameter ids that start
    // at 0.
    info.id = kQpx3MeterIdBase + ParamID(meter);
    QpxSetText(info.title, "VU");
    info.flags = kQpx3ParamReadOnly;
}

QRPMidiParameter::QRPMidiParameter(long controller)
{
    info.id = kQpx3MidiIdBase + ParamID(controller);
    QpxSetText(info.title, "MIDI");
    info.flags = kQpx3ParamReadOnly;
}

QRPXJParameter::QRPXJParameter(long i, YM7QParameterStorage* s) : QRPParameter(i, s) {}

QRPXJMeterParameter::QRPXJMeterParameter(long m, YM7QParameterStorage* s) : meter(m), storage(s)
{
    info.id = kQpx3MeterIdBase + ParamID(m);
    const auto& list = s->ConstGetMeterParameterList();
    // A meter index outside the list leaves title and units empty, but the id is still set.
    if (m >= 0 && m < long(list.size())) {
        QpxSetText(info.title, list[size_t(m)].name);
        QpxSetText(info.units, list[size_t(m)].label);
    }
    info.flags = kQpx3ParamReadOnly;
}

void QRPXJMeterParameter::toString(ParamValue value, String128 text) const
{
    char buffer[256] = {};
    storage->MeterNormalizedToDisplay(meter, float(value), buffer, 255);
    QpxSetText(text, buffer);
}

bool QRPXJMeterParameter::fromString(const char16*, ParamValue& value) const
{
    // Meters are read-only, so text is refused; the value is set to 0 all the same.
    value = 0;
    return false;
}
