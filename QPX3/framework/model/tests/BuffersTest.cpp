/*
 * Checks the timing and bounds of the meter rings, the MIDI event buffers and the parameter list
 * of a block. Meter values are aged in steps of 512 frames to see when they appear. The YMidiEvent
 * tests add events first, then query them between BeginProcess and EndProcess, some over two
 * blocks to see what carries over. The list test arranges entries by frame and expects 999 for
 * queries it must refuse.
 */
#include "framework/model/YMidiEvent.h"
#include "framework/model/YPluginCore.h"
#include "framework/model/YVuBuffer.h"

#include <gtest/gtest.h>

namespace {

// Status bytes such as 0x90 do not fit a signed char as positive numbers; the cast keeps their
// bits, giving -112.
signed char S(int v)
{
    return static_cast<signed char>(v);
}

TEST(VuBuffer, ValuesArePublishedAfterTheLatency)
{
    struct Case {
        long latency;
        int blocksUntilPublished;
    } cases[] = {{0, 1}, {1024, 3}, {412, 1}, {413, 2}};
    // The value sits at 100 plus the latency. Latency 412 gives 512, which one block brings to
    // exactly 0 and so due; 413 leaves 1 and needs a second block.
    for (const Case& c : cases) {
        YVuBuffer vu(1, 0.0f);
        vu.SetOffsetFrame(c.latency);
        vu.SetValue(0, 0.8f, 100);
        int blocks = 0;
        // The limit of 10 ends the loop if the value is never published.
        while (vu.GetValue(0) != 0.8f && blocks < 10) {
            vu.DecFrame(512);
            ++blocks;
        }
        EXPECT_EQ(blocks, c.blocksUntilPublished) << c.latency;
    }
}

TEST(VuBuffer, LastDueValueWinsAndLookupConsumesNothing)
{
    YVuBuffer vu(2, 0.0f);
    YTemplateVuBufferInfo<float, 256> channel;
    channel.Initialize(0.0f);
    channel.SetValue(0.1f, 10);
    channel.SetValue(0.2f, 20);
    float v = -1;
    channel.GetValueByFrame(v, 15);
    EXPECT_EQ(v, 0.1f);
    channel.GetCurValue(v);
    EXPECT_EQ(v, 0.0f);
    channel.DecFrame(512);
    // Frames 10 and 20 are both due after 512 frames; they are published in order, so the later
    // 0.2 remains.
    channel.Update();
    channel.GetCurValue(v);
    EXPECT_EQ(v, 0.2f);

    vu.SetOffsetFrame(5000);
    vu.SetValue(1, 0.7f, 0);
    // Drops the value waiting at frame 5000, so ageing by 10000 publishes nothing.
    vu.ResetValue(1, 0.0f);
    vu.DecFrame(10000);
    EXPECT_EQ(vu.GetValue(1), 0.0f);
    EXPECT_EQ(vu.GetValue(5), 0.0f);
    vu.SetValue(-1, 1.0f, 0);
}

TEST(VuBuffer, FullRingLosesValuesButStaysInBounds)
{
    YTemplateVuBufferInfo<float, 256> channel;
    channel.Initialize(0.0f);
    // The 256th write brings the write position back to the read position, which reads as empty.
    // The values 256 to 299 then fill slots 0 to 43.
    for (int i = 0; i < 300; ++i)
        channel.SetValue(float(i), 0);
    channel.Update();
    float v = 0;
    channel.GetCurValue(v);
    EXPECT_EQ(v, 299.0f); // 300 - 256 = 44 pending remain and are published
}

TEST(MidiEvent, KeyOrderAndRepeatedNotes)
{
    YMidiEvent m;
    m.AddEvent(S(0x90), 60, 100, 0);
    m.AddEvent(S(0x90), 64, 90, 1);
    m.AddEvent(S(0x91), 60, 80, 2);
    m.BeginProcess();
    // Key 60 was struck twice, on two channels, but counts once; the second strike moves it behind
    // 64 and sets velocity 80.
    EXPECT_EQ(m.GetNoteOnCount(), 2);
    EXPECT_EQ(m.GetNoteOnKeyNumber(0), 64);
    EXPECT_EQ(m.GetNoteOnKeyNumber(1), 60);
    EXPECT_EQ(m.GetLastNoteOn(), 60);
    EXPECT_EQ(m.GetVelocity(60), 80);
    EXPECT_EQ(m.GetNoteOnCount(0), 1);
    m.EndProcess();
    m.AddEvent(S(0x90), 60, 0, 0); // velocity 0 is a note off
    m.BeginProcess();
    // The release on 0x90 ends key 60 although 0x91 struck it last; 64 is still held from the
    // block before.
    EXPECT_FALSE(m.IsNoteOn(60));
    EXPECT_EQ(m.GetNoteOnCount(), 1);
    m.EndProcess();
}

TEST(MidiEvent, AllNotesOffOnlyForController123)
{
    YMidiEvent m;
    m.AddEvent(S(0x90), 60, 100, 0);
    m.AddEvent(S(0xB0), 7, 123, 5);
    m.AddEvent(S(0xB0), 123, 0, 10);
    m.BeginProcess();
    // Here 123 is the value of controller 7, so it must not release the notes; controller 123 does
    // so at frame 10.
    EXPECT_EQ(m.GetControlChangeValue(7), 123);
    EXPECT_TRUE(m.IsNoteOn(60, 9));
    EXPECT_FALSE(m.IsNoteOn(60, 10));
    m.EndProcess();
}

TEST(MidiEvent, PitchBendTimeline)
{
    YMidiEvent m;
    m.AddEvent(S(0xE0), 0x7F, 0x7F, 100);
    m.BeginProcess();
    // The bend arrives at frame 100, so frame 50 still has the centre. Two data bytes of 0x7F make
    // 127 * 128 + 127 = 16383.
    EXPECT_EQ(m.GetPitchBendValue(50), 8192);
    EXPECT_EQ(m.GetPitchBendValue(100), 16383);
    EXPECT_EQ(m.GetPitchBendValue(), 16383);
    m.EndProcess();
    m.BeginProcess();
    // The last bend of one block holds from the first frame of the next.
    EXPECT_EQ(m.GetPitchBendValue(0), 16383);
    EXPECT_EQ(m.GetPitchBendValue(), 16383);
    m.EndProcess();
    YMidiPitchBendInfo info;
    info.AddPitchBend(S(0xE0), 0, 0x40, 100);
    info.BeginProcess();
    EXPECT_EQ(info.GetValue(), 8192);
    YTemplateMidiBufferInfo<short, 256> ring;
    ring.Initialize(8192);
    ring.SetValue(16383, 100);
    ring.MarkerToEndPos();
    // Looks strictly after the given frame: 99 finds the value at 100, 100 finds nothing.
    EXPECT_EQ(ring.GetNextFrame(100), -1);
    EXPECT_EQ(ring.GetNextFrame(99), 100);
    EXPECT_EQ(ring.GetNumValues(), 1);
    ring.BeginPosToMarker();
    ring.MarkerToEndPos();
    EXPECT_EQ(ring.GetNumValues(), 0);
}

TEST(MidiEvent, AllKeysCountAndHighBytesAreIgnored)
{
    YMidiEvent m;
    for (int key = 0; key < 128; ++key)
        m.AddEvent(S(0x90), S(key), 1, 0);
    // Bytes 0x80 and above are no keys or controllers.
    m.AddEvent(S(0x90), S(0x85), 100, 1);
    m.AddEvent(S(0x80), S(0xFF), 0, 1);
    m.AddEvent(S(0xB0), S(0x90), 5, 1);
    m.BeginProcess();
    // Still 128, so the note with key byte 0x85 was not counted.
    EXPECT_EQ(m.GetNoteOnCount(), 128);
    EXPECT_EQ(m.GetNoteOnKeyNumber(127), 127);
    EXPECT_EQ(m.GetVelocity(S(0x85)), 0);
    EXPECT_FALSE(m.IsNoteOn(S(-1)));
    EXPECT_EQ(m.GetControlChangeValue(S(0x90)), 0);
    EXPECT_EQ(m.GetNoteOnKeyNumber(-1), -1);
    EXPECT_EQ(m.GetNoteOnKeyNumber(500), -1);
    m.EndProcess();
}

TEST(MidiEvent, OldInterface)
{
    YOldMidiEvent m;
    m.AddEvent(S(0x90), 64, 1, 0);
    m.AddEvent(S(0x90), 60, 1, 4);
    m.AddEvent(S(0xB0), 1, 42, 0);
    m.BeginProcess();
    signed char keys[128];
    EXPECT_EQ(m.GetNoteOnInfo(keys), 2);
    // This list is sorted by key number, while GetNoteOn below gives the order played, 64 first.
    EXPECT_EQ(keys[0], 60);
    EXPECT_EQ(keys[1], 64);
    // Key 60 starts at frame 4, so at frame 3 only 64 sounds.
    EXPECT_EQ(m.GetNoteOnCount(3L), 1);
    EXPECT_EQ(m.GetNoteOn(0), 64);
    m.SetControlChangeNumber(1);
    EXPECT_EQ(m.GetControlValue(0L), 42);
    m.SetControlChangeNumber(300);
    EXPECT_EQ(m.GetControlValue(0L), 0);
    EXPECT_TRUE(m.ChangeNoteOnInfoFlag(4));
    // A change at a frame is reported once only.
    EXPECT_FALSE(m.ChangeNoteOnInfoFlag(4));
    m.EndProcess();
}

TEST(SampleAccParamList, ArrangeAndRefusals)
{
    YSampleAccParamList list;
    list.AddParameter(2, 10, 0.1f);
    list.AddParameter(0, 11, 0.2f);
    list.AddParameter(2, 12, 0.3f);
    list.AddParameter(7, 13, 0.4f);
    unsigned long offset = 99;
    long id = 99;
    float value = 9;
    // Index 4 is one past the last entry; the refusal leaves the outputs as they were.
    EXPECT_EQ(list.GetParameterNormValue(4, &offset, &id, &value), 999);
    EXPECT_EQ(id, 99);
    EXPECT_EQ(list.Arrange(4), 0);
    // Both entries at offset 2 count for that frame; the one at offset 7 lies outside the 4 frames
    // and appears nowhere.
    const long expected[] = {1, 0, 2, 0};
    for (unsigned long f = 0; f < 4; ++f) {
        long count = -1;
        EXPECT_EQ(list.GetPameterChangedCount(f, &count), 0);
        EXPECT_EQ(count, expected[f]) << f;
    }
    long count = 0;
    EXPECT_EQ(list.GetPameterChangedCount(4, &count), 999);
    EXPECT_EQ(list.GetChangedParameter(2, 1, &id, &value), 0);
    EXPECT_EQ(list.GetChangedParameter(2, 2, &id, &value), 999);
    EXPECT_EQ(list.GetChangedParameter(1, 0, &id, &value), 999);
    list.Clear();
    // Clear drops the arrangement too, so even frame 0 is refused.
    EXPECT_EQ(list.GetPameterChangedCount(0, &count), 999);
}

} // namespace
