/*
 * Turns incoming MIDI messages into complete states of notes, controllers and pitch bend that can
 * be read at a given frame of the block. AddEvent sorts a message by its status, and the matching
 * class builds the new state and stores it in its ring with the frame stamp. BeginProcess then
 * opens the messages added so far for reading, and EndProcess closes them once the block is done.
 * Getters without a frame read the state at the end of that window; those with a frame read the
 * state in force at that frame. YOldMidiEvent offers the same state through other calls, some of
 * which depend on a frame or controller number remembered from an earlier call.
 */
#include "framework/model/YMidiEvent.h"

namespace {

// Also guards controller numbers and positions in the key order, since all three run from 0 to
// 127.
bool ValidKey(long key)
{
    return key >= 0 && key < kQRP_MidiKeyCount;
}

} // namespace

// ---- YMidiNoteInfo ----

YMidiNoteInfo::YMidiNoteInfo()
{
    InitNoteData(snapshot);
    QRP_MidiNote_Data empty;
    InitNoteData(empty);
    // The ring's own default state is all zeros, which would put key 0 in every place of the key
    // order, so it is started from a properly empty state.
    ring.Initialize(empty);
}

YMidiNoteInfo::~YMidiNoteInfo() {}

void YMidiNoteInfo::InitNoteData(QRP_MidiNote_Data& data)
{
    std::memset(data.velocity, 0, sizeof(data.velocity));
    // Setting every byte to -1 marks each place as empty; 0 cannot serve for that because it is a
    // valid key.
    std::memset(data.keyOrder, -1, sizeof(data.keyOrder));
    data.count = 0;
}

// Takes a key out of the order and closes the gap: 60, 64, 67 without 64 becomes 60, 67, -1. The
// velocity is left alone, so a caller that releases a key must clear it itself.
void YMidiNoteInfo::RemoveKey(QRP_MidiNote_Data& data, signed char key)
{
    // Without this check a key of -1 would match an empty place and lower the count wrongly.
    if (!ValidKey(key))
        return;
    for (long i = 0; i < kQRP_MidiKeyCount; ++i) {
        if (data.keyOrder[i] != key)
            continue;
        for (long j = i; j < kQRP_MidiKeyCount - 1; ++j)
            data.keyOrder[j] = data.keyOrder[j + 1];
        data.keyOrder[kQRP_MidiKeyCount - 1] = -1;
        if (data.count > 0)
            --data.count;
        // A key stands in the order at most once, so the search can end here.
        return;
    }
}

void YMidiNoteInfo::AddKey(QRP_MidiNote_Data& data, signed char key, signed char velocity)
{
    if (!ValidKey(key))
        return;
    // A key struck again moves to the newest place instead of appearing twice: 60, 64 followed by
    // another 60 gives 64, 60 with the count still 2.
    RemoveKey(data, key);
    // A key is in the order at most once, so all 128 fit.
    if (data.count < kQRP_MidiKeyCount) {
        data.keyOrder[data.count] = key;
        ++data.count;
    }
    data.velocity[key] = velocity;
}

// The key order counts too, so the same keys held with the same velocities but struck in a
// different sequence are not equal.
bool YMidiNoteInfo::Compare(const QRP_MidiNote_Data& a, const QRP_MidiNote_Data& b)
{
    return a.count == b.count && std::memcmp(a.velocity, b.velocity, sizeof(a.velocity)) == 0 &&
           std::memcmp(a.keyOrder, b.keyOrder, sizeof(a.keyOrder)) == 0;
}

void YMidiNoteInfo::BeginProcess()
{
    ring.MarkerToEndPos();
}

void YMidiNoteInfo::EndProcess()
{
    ring.BeginPosToMarker();
}

void YMidiNoteInfo::AddNoteOff(signed char, signed char key, signed char, long frame)
{
    if (!ValidKey(key))
        return;
    // Starts from the newest stored state, not the one being read, so several messages added
    // before one block build on each other.
    QRP_MidiNote_Data state = ring.ConstGetEndValue();
    state.velocity[key] = 0;
    RemoveKey(state, key);
    ring.SetValue(state, frame);
}

void YMidiNoteInfo::AddNoteOn(signed char status, signed char key, signed char velocity, long frame)
{
    if (!ValidKey(key))
        return;
    // By MIDI convention a note-on with velocity 0 is a release. Storing it as a note would leave
    // the key in the order while IsNoteOn reports it off.
    if (velocity == 0) {
        AddNoteOff(status, key, velocity, frame);
        return;
    }
    QRP_MidiNote_Data state = ring.ConstGetEndValue();
    AddKey(state, key, velocity);
    ring.SetValue(state, frame);
}

// Needs no earlier state: an empty one replaces whatever was held, from this frame on.
void YMidiNoteInfo::AddAllNoteOff(signed char, signed char, signed char, long frame)
{
    QRP_MidiNote_Data state;
    InitNoteData(state);
    ring.SetValue(state, frame);
}

// Reads the state after the last message of the current window; the overload below reads it at one
// frame. Keys out of range answer 0, the same as a key that is off.
signed char YMidiNoteInfo::GetVelocity(signed char key)
{
    return ValidKey(key) ? ring.ConstGetMarkerValue().velocity[key] : 0;
}

signed char YMidiNoteInfo::GetVelocity(signed char key, long frame)
{
    return ValidKey(key) ? ring.ConstGetValueByFrame(frame).velocity[key] : 0;
}

bool YMidiNoteInfo::IsNoteOn(signed char key)
{
    return GetVelocity(key) != 0;
}

bool YMidiNoteInfo::IsNoteOn(signed char key, long frame)
{
    return GetVelocity(key, frame) != 0;
}

namespace {

// Gives the newest key still held, or -1 if there is none. With 60 and then 64 held, releasing 64
// makes 60 the answer again.
signed char LastKey(const YMidiNoteInfo::QRP_MidiNote_Data& data)
{
    return data.count > 0 ? data.keyOrder[data.count - 1] : -1;
}

// Places from the count upward hold -1, so asking beyond the held keys gives -1 without a separate
// check.
signed char KeyAt(const YMidiNoteInfo::QRP_MidiNote_Data& data, long i)
{
    return ValidKey(i) ? data.keyOrder[i] : -1;
}

} // namespace

signed char YMidiNoteInfo::GetLastNoteOn()
{
    return LastKey(ring.ConstGetMarkerValue());
}

signed char YMidiNoteInfo::GetLastNoteOn(long frame)
{
    return LastKey(ring.ConstGetValueByFrame(frame));
}

signed char YMidiNoteInfo::GetNoteOnKeyNumber(long i)
{
    return KeyAt(ring.ConstGetMarkerValue(), i);
}

signed char YMidiNoteInfo::GetNoteOnKeyNumber(long i, long frame)
{
    return KeyAt(ring.ConstGetValueByFrame(frame), i);
}

long YMidiNoteInfo::GetNoteOnCount()
{
    return ring.ConstGetMarkerValue().count;
}

long YMidiNoteInfo::GetNoteOnCount(long frame)
{
    return ring.ConstGetValueByFrame(frame).count;
}

// Tells whether the notes differ from those seen by the previous call, and remembers the new ones.
// Asking twice for the same frame therefore answers false the second time, and two callers sharing
// one object would take changes from each other.
bool YMidiNoteInfo::ChangeNoteOnInfo(long frame)
{
    const QRP_MidiNote_Data& state = ring.ConstGetValueByFrame(frame);
    // Must be worked out before the snapshot is overwritten on the next line.
    const bool changed = !Compare(state, snapshot);
    snapshot = state;
    return changed;
}

// The caller's buffer must have room for 128 bytes, one for each key; the same holds for the three
// copies below.
void YMidiNoteInfo::GetVelocityBuffer(signed char* velocities)
{
    if (velocities)
        std::memcpy(velocities, ring.ConstGetMarkerValue().velocity, kQRP_MidiKeyCount);
}

void YMidiNoteInfo::GetVelocityBuffer(long frame, signed char* velocities)
{
    if (velocities)
        std::memcpy(velocities, ring.ConstGetValueByFrame(frame).velocity, kQRP_MidiKeyCount);
}

// Copies the held keys oldest first, with the remaining places filled with -1.
void YMidiNoteInfo::GetMonoKasBuffer(signed char* keys)
{
    if (keys)
        std::memcpy(keys, ring.ConstGetMarkerValue().keyOrder, kQRP_MidiKeyCount);
}

void YMidiNoteInfo::GetMonoKasBuffer(long frame, signed char* keys)
{
    if (keys)
        std::memcpy(keys, ring.ConstGetValueByFrame(frame).keyOrder, kQRP_MidiKeyCount);
}

// ---- YMidiControlChangeInfo ----

YMidiControlChangeInfo::YMidiControlChangeInfo()
{
    QRP_MidiControlChange_Data zero;
    std::memset(zero.value, 0, sizeof(zero.value));
    ring.Initialize(zero);
}

YMidiControlChangeInfo::~YMidiControlChangeInfo() {}

void YMidiControlChangeInfo::BeginProcess()
{
    ring.MarkerToEndPos();
}

void YMidiControlChangeInfo::EndProcess()
{
    ring.BeginPosToMarker();
}

signed char YMidiControlChangeInfo::GetValue(signed char controller)
{
    return ValidKey(controller) ? ring.ConstGetMarkerValue().value[controller] : 0;
}

signed char YMidiControlChangeInfo::GetValue(signed char controller, long frame)
{
    return ValidKey(controller) ? ring.ConstGetValueByFrame(frame).value[controller] : 0;
}

void YMidiControlChangeInfo::AddControlChange(signed char, signed char controller, signed char value, long frame)
{
    if (!ValidKey(controller))
        return;
    // Each stored state carries all 128 controllers, so the ones this message does not mention
    // keep their latest values.
    QRP_MidiControlChange_Data state = ring.ConstGetEndValue();
    state.value[controller] = value;
    ring.SetValue(state, frame);
}

// ---- YMidiPitchBendInfo ----

YMidiPitchBendInfo::YMidiPitchBendInfo()
{
    ring.Initialize(kQRP_MidiData_PitchBendInitValue);
}

YMidiPitchBendInfo::~YMidiPitchBendInfo() {}

void YMidiPitchBendInfo::BeginProcess()
{
    ring.MarkerToEndPos();
}

void YMidiPitchBendInfo::EndProcess()
{
    ring.BeginPosToMarker();
}

short YMidiPitchBendInfo::GetValue()
{
    return ring.ConstGetMarkerValue();
}

short YMidiPitchBendInfo::GetValue(long frame)
{
    return ring.ConstGetValueByFrame(frame);
}

void YMidiPitchBendInfo::AddPitchBend(signed char, signed char lsb, signed char msb, long frame)
{
    // Joins two 7-bit halves into 0..16383: lsb 0 with msb 64 gives 8192, the centre, and 127 with
    // 127 gives 16383.
    AddValue(short(((int(msb) << 7) & 0x3FFF) | (int(lsb) & 0x7F)), frame);
}

void YMidiPitchBendInfo::AddValue(short value, long frame)
{
    ring.SetValue(value, frame);
}

// ---- YMidiEvent ----

YMidiEvent::YMidiEvent() {}

YMidiEvent::~YMidiEvent() {}

// Call after the block's messages have been added and before reading by frame. The three parts
// move together so that they describe the same block.
void YMidiEvent::BeginProcess()
{
    note.BeginProcess();
    controlChange.BeginProcess();
    pitchBend.BeginProcess();
}

// Call after the last read by frame, since those reads need the window that this closes.
void YMidiEvent::EndProcess()
{
    note.EndProcess();
    controlChange.EndProcess();
    pitchBend.EndProcess();
}

signed char YMidiEvent::GetVelocity(signed char key)
{
    return note.GetVelocity(key);
}

signed char YMidiEvent::GetVelocity(signed char key, long frame)
{
    return note.GetVelocity(key, frame);
}

bool YMidiEvent::IsNoteOn(signed char key)
{
    return note.IsNoteOn(key);
}

bool YMidiEvent::IsNoteOn(signed char key, long frame)
{
    return note.IsNoteOn(key, frame);
}

signed char YMidiEvent::GetLastNoteOn()
{
    return note.GetLastNoteOn();
}

signed char YMidiEvent::GetLastNoteOn(long frame)
{
    return note.GetLastNoteOn(frame);
}

signed char YMidiEvent::GetNoteOnKeyNumber(long i)
{
    return note.GetNoteOnKeyNumber(i);
}

signed char YMidiEvent::GetNoteOnKeyNumber(long i, long frame)
{
    return note.GetNoteOnKeyNumber(i, frame);
}

long YMidiEvent::GetNoteOnCount()
{
    return note.GetNoteOnCount();
}

long YMidiEvent::GetNoteOnCount(long frame)
{
    return note.GetNoteOnCount(frame);
}

bool YMidiEvent::ChangeNoteOnInfo(long frame)
{
    return note.ChangeNoteOnInfo(frame);
}

signed char YMidiEvent::GetControlChangeValue(signed char controller)
{
    return controlChange.GetValue(controller);
}

signed char YMidiEvent::GetControlChangeValue(signed char controller, long frame)
{
    return controlChange.GetValue(controller, frame);
}

short YMidiEvent::GetPitchBendValue()
{
    return pitchBend.GetValue();
}

short YMidiEvent::GetPitchBendValue(long frame)
{
    return pitchBend.GetValue(frame);
}

// Messages of other kinds, such as program change or aftertouch, are dropped. The status goes
// through unsigned char so that 0x93, negative as a signed byte, shifts down to 9.
void YMidiEvent::AddEvent(signed char status, signed char data1, signed char data2, long frame)
{
    // Channel bits are ignored: all channels merge.
    switch ((static_cast<unsigned char>(status) >> 4) & 0x0F) {
    case 0x8:
        note.AddNoteOff(status, data1, data2, frame);
        break;
    case 0x9:
        note.AddNoteOn(status, data1, data2, frame);
        break;
    case 0xB:
        if (!ValidKey(data1))
            break;
        controlChange.AddControlChange(status, data1, data2, frame);
        // The controller's value has already been stored, so 123 can be read back as well as
        // clearing the notes.
        if (data1 == 123) // All Notes Off
            note.AddAllNoteOff(status, data1, 123, frame);
        break;
    case 0xE:
        pitchBend.AddValue(short(((int(data2) & 0x7F) << 7) | (int(data1) & 0x7F)), frame);
        break;
    default:
        break;
    }
}

// ---- YOldMidiEvent ----

YOldMidiEvent::YOldMidiEvent() : rememberedFrame(0), controllerNumber(0) {}

// Remembers the frame because GetNoteOn takes none; callers ask for the count first and then fetch
// the keys by index.
long YOldMidiEvent::GetNoteOnCount(long frame)
{
    rememberedFrame = frame;
    return YMidiEvent::GetNoteOnCount(frame);
}

short YOldMidiEvent::GetNoteOnCountA(long frame)
{
    // Goes through the overridden method, so this call sets the remembered frame as well.
    return short(GetNoteOnCount(frame));
}

signed char YOldMidiEvent::GetNoteOn(short i)
{
    return GetNoteOnKeyNumber(i, rememberedFrame);
}

short YOldMidiEvent::GetNoteOnInfo(signed char* keys)
{
    // Keys come out in ascending number, not in playing order: 67 struck before 60 is written as
    // 60, 67. A null buffer is allowed and still yields the count; otherwise it needs room for
    // that many keys, at most 128.
    const long count = YMidiEvent::GetNoteOnCount();
    long written = 0;
    for (long key = 0; key < kQRP_MidiKeyCount && written < count; ++key) {
        if (IsNoteOn(static_cast<signed char>(key))) {
            if (keys)
                keys[written] = static_cast<signed char>(key);
            ++written;
        }
    }
    return short(count);
}

short YOldMidiEvent::GetNoteOnInfo(long frame, signed char* keys)
{
    // Calls the base version on purpose of effect: the remembered frame that GetNoteOn uses stays
    // as it was.
    const long count = YMidiEvent::GetNoteOnCount(frame);
    long written = 0;
    for (long key = 0; key < kQRP_MidiKeyCount && written < count; ++key) {
        if (IsNoteOn(static_cast<signed char>(key), frame)) {
            if (keys)
                keys[written] = static_cast<signed char>(key);
            ++written;
        }
    }
    return short(count);
}

signed char YOldMidiEvent::GetLastNoteon(long frame)
{
    return GetLastNoteOn(frame);
}

bool YOldMidiEvent::ChangeNoteOnInfoFlag(long frame)
{
    return ChangeNoteOnInfo(frame);
}

void YOldMidiEvent::SetControlChangeNumber(short controller)
{
    controllerNumber = controller;
}

signed char YOldMidiEvent::GetControlValue(long frame)
{
    // The number is stored unchecked, so the range is tested here, before narrowing: 263 cast to a
    // signed byte would otherwise read controller 7.
    if (!ValidKey(controllerNumber))
        return 0;
    return GetControlChangeValue(static_cast<signed char>(controllerNumber), frame);
}

signed char YOldMidiEvent::GetControlValue(short controller, long frame)
{
    if (!ValidKey(controller))
        return 0;
    return GetControlChangeValue(static_cast<signed char>(controller), frame);
}
