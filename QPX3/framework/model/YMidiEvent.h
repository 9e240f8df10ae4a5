// MIDI state of a block: notes, the 128 controllers and the pitch bend, each
// a ring of 256 stamped states, so the state at any frame is a scan, never
// a replay. Messages are added before the block and read during it, all on
// the host's audio thread.
//
// Keys and controllers come as signed bytes; bytes 0x80 and above (negative)
// are not MIDI data and are ignored by every adder and getter.
#pragma once

#include <cstring>

// The middle of the 14-bit range 0..16383, meaning no bend; a ring starting at 0 would report a
// full downward bend.
const short kQRP_MidiData_PitchBendInitValue = 8192;

enum { kQRP_MidiKeyCount = 128, kQRP_MidiControllerCount = 128 };

// Ring of states stamped with frames. Slots from beginPos up to marker form the window being read,
// and those from marker up to endPos wait for the next block. The three stored values are the
// states before the window, at its end, and after the newest message.
template <typename T, int N>
class YTemplateMidiBufferInfo {
public:
    YTemplateMidiBufferInfo() : beginPos(0), endPos(0), marker(0) {}
    virtual ~YTemplateMidiBufferInfo() {}

    // Old slots need no clearing, because equal positions already make the window empty.
    virtual void Initialize(const T& value)
    {
        beginValue = endValue = markerValue = value;
        beginPos = endPos = marker = 0;
    }
    // Only endPos and endValue move, so a new message stays out of the readable window until
    // MarkerToEndPos runs.
    virtual void SetValue(const T& value, long frame)
    {
        slots[endPos].value = value;
        slots[endPos].frame = frame;
        endValue = value;
        endPos = (endPos + 1) % N;
    }
    virtual void GetBeginValue(T& value) { value = beginValue; }
    virtual void GetEndValue(T& value) { value = endValue; }
    virtual void GetMarkerValue(T& value) { value = markerValue; }
    virtual void GetValueByFrame(T& value, long frame) { value = ConstGetValueByFrame(frame); }
    virtual const T& ConstGetBeginValue() const { return beginValue; }
    virtual const T& ConstGetEndValue() const { return endValue; }
    virtual const T& ConstGetMarkerValue() const { return markerValue; }
    // Finds the last state stamped at or before the frame. With stamps 10, 20 and 30 in the
    // window, frame 5 gives beginValue, frame 25 the state of 20, and frame 40 markerValue. The
    // reference points into the ring, so copy the state if it must outlast later changes.
    virtual const T& ConstGetValueByFrame(long frame) const
    {
        long n = beginPos;
        long last = -1;
        // Stops at the first later stamp, so messages must be added in ascending frame order. Of
        // several with the same stamp, the last one wins.
        while (n != marker && slots[n].frame <= frame) {
            last = n;
            n = (n + 1) % N;
        }
        // Nothing has happened yet at this frame, so the state carried over from before the window
        // still holds.
        if (last < 0)
            return beginValue;
        if (n == marker)
            return markerValue;
        return slots[last].value;
    }
    // Adding N covers a window that wraps: beginPos 250 and marker 3 give 3 - 250 + 256 = 9.
    virtual long GetNumValues() const { return marker >= beginPos ? marker - beginPos : marker - beginPos + N; }
    // Gives the first stamp strictly after the frame, or -1 if none is left in the window, so a
    // caller can step from one change to the next.
    virtual long GetNextFrame(long frame) const
    {
        for (long n = beginPos; n != marker; n = (n + 1) % N) {
            if (slots[n].frame > frame)
                return slots[n].frame;
        }
        return -1;
    }
    // Opens the block window over the messages added since the last block.
    virtual void MarkerToEndPos()
    {
        marker = endPos;
        // Has to come before markerValue is replaced: the end of the last window is the start of
        // this one.
        beginValue = markerValue;
        // With no new messages markerValue carries over unchanged. Otherwise it takes the newest
        // slot, where adding N - 1 steps back one place and turns endPos 0 into slot 255 for N =
        // 256.
        if (beginPos != endPos)
            markerValue = slots[(endPos + N - 1) % N].value;
    }
    // Empties the window. Reads by frame then answer beginValue until the next MarkerToEndPos,
    // while markerValue stays available.
    virtual void BeginPosToMarker() { beginPos = marker; }

private:
    struct Slot {
        T value = T();
        long frame = 0;
    };
    Slot slots[N];
    T beginValue = T();
    T endValue = T();
    T markerValue = T();
    long beginPos;
    long endPos;
    long marker;
};

class YMidiNoteInfo {
public:
    // A complete picture of the held notes. A key is in keyOrder exactly while it is held, and the
    // first count places are the used ones.
    struct QRP_MidiNote_Data {
        signed char velocity[kQRP_MidiKeyCount];
        signed char keyOrder[kQRP_MidiKeyCount]; // keys on, oldest first; -1 empty
        long count;                              // 0..128
    };

    YMidiNoteInfo();
    virtual ~YMidiNoteInfo();

    virtual void BeginProcess();
    virtual void EndProcess();
    virtual void AddNoteOff(signed char status, signed char key, signed char velocity, long frame);
    virtual void AddNoteOn(signed char status, signed char key, signed char velocity, long frame);
    virtual void AddAllNoteOff(signed char status, signed char data1, signed char data2, long frame);
    virtual signed char GetVelocity(signed char key);
    virtual signed char GetVelocity(signed char key, long frame);
    virtual bool IsNoteOn(signed char key);
    virtual bool IsNoteOn(signed char key, long frame);
    virtual signed char GetLastNoteOn();
    virtual signed char GetLastNoteOn(long frame);
    virtual signed char GetNoteOnKeyNumber(long i);
    virtual signed char GetNoteOnKeyNumber(long i, long frame);
    virtual long GetNoteOnCount();
    virtual long GetNoteOnCount(long frame);
    virtual bool ChangeNoteOnInfo(long frame);
    virtual void GetVelocityBuffer(signed char* velocities);
    virtual void GetVelocityBuffer(long frame, signed char* velocities);
    virtual void GetMonoKasBuffer(signed char* keys);
    virtual void GetMonoKasBuffer(long frame, signed char* keys);

    static void InitNoteData(QRP_MidiNote_Data& data);
    static void AddKey(QRP_MidiNote_Data& data, signed char key, signed char velocity);
    static void RemoveKey(QRP_MidiNote_Data& data, signed char key);
    // True when the two states are equal.
    static bool Compare(const QRP_MidiNote_Data& a, const QRP_MidiNote_Data& b);

private:
    YTemplateMidiBufferInfo<QRP_MidiNote_Data, 256> ring;
    // The notes as ChangeNoteOnInfo last saw them; it starts empty, so silence at first is not
    // reported as a change.
    QRP_MidiNote_Data snapshot;
};

class YMidiControlChangeInfo {
public:
    struct QRP_MidiControlChange_Data {
        signed char value[kQRP_MidiControllerCount];
    };

    YMidiControlChangeInfo();
    virtual ~YMidiControlChangeInfo();

    virtual void BeginProcess();
    virtual void EndProcess();
    virtual signed char GetValue(signed char controller);
    virtual signed char GetValue(signed char controller, long frame);
    virtual void AddControlChange(signed char status, signed char controller, signed char value, long frame);

private:
    YTemplateMidiBufferInfo<QRP_MidiControlChange_Data, 256> ring;
};

class YMidiPitchBendInfo {
public:
    YMidiPitchBendInfo();
    virtual ~YMidiPitchBendInfo();

    virtual void BeginProcess();
    virtual void EndProcess();
    virtual short GetValue();
    virtual short GetValue(long frame);
    virtual void AddPitchBend(signed char status, signed char lsb, signed char msb, long frame);

    // Stores a 14-bit value as AddPitchBend does.
    void AddValue(short value, long frame);

private:
    YTemplateMidiBufferInfo<short, 256> ring;
};

// Bundles the three kinds of state behind one interface. For each block, add the messages, call
// BeginProcess, read, then call EndProcess.
class YMidiEvent {
public:
    YMidiEvent();
    virtual ~YMidiEvent();

    virtual void BeginProcess();
    virtual void EndProcess();
    virtual signed char GetVelocity(signed char key);
    virtual signed char GetVelocity(signed char key, long frame);
    virtual bool IsNoteOn(signed char key);
    virtual bool IsNoteOn(signed char key, long frame);
    virtual signed char GetLastNoteOn();
    virtual signed char GetLastNoteOn(long frame);
    virtual signed char GetNoteOnKeyNumber(long i);
    virtual signed char GetNoteOnKeyNumber(long i, long frame);
    virtual long GetNoteOnCount();
    virtual long GetNoteOnCount(long frame);
    virtual bool ChangeNoteOnInfo(long frame);
    virtual signed char GetControlChangeValue(signed char controller);
    virtual signed char GetControlChangeValue(signed char controller, long frame);
    virtual short GetPitchBendValue();
    virtual short GetPitchBendValue(long frame);
    virtual void AddEvent(signed char status, signed char data1, signed char data2, long frame);

protected:
    YMidiNoteInfo note;
    YMidiControlChangeInfo controlChange;
    YMidiPitchBendInfo pitchBend;

private:
    YMidiEvent(const YMidiEvent&) = delete;
    YMidiEvent& operator=(const YMidiEvent&) = delete;
};

class YOldMidiEvent : public YMidiEvent {
public:
    YOldMidiEvent();

    // Overriding one overload would hide the one without a frame, so the using line below brings
    // it back.
    long GetNoteOnCount(long frame) override;
    using YMidiEvent::GetNoteOnCount;

    virtual short GetNoteOnCountA(long frame);
    virtual signed char GetNoteOn(short i);
    virtual short GetNoteOnInfo(signed char* keys);
    virtual short GetNoteOnInfo(long frame, signed char* keys);
    virtual signed char GetLastNoteon(long frame);
    virtual bool ChangeNoteOnInfoFlag(long frame);
    virtual void SetControlChangeNumber(short controller);
    virtual signed char GetControlValue(long frame);
    virtual signed char GetControlValue(short controller, long frame);

private:
    // Set by GetNoteOnCount with a frame and read by GetNoteOn; 0 until the first such call.
    long rememberedFrame;
    short controllerNumber;
};
