// The setup page: the routing lists for every sample rate and digital
// mode, the captions and usable pairs, values a list does not hold, the
// output-level knob covers, the high-pass frequency written to every input,
// the mouse modes, the digital-mode buttons and the audio MIDI setup
// utility.
#include "PageFixture.h"

#include "ButtonGroup.h"
#include "CDial.h"
#include "ComboBoxController.h"
#include "DialController.h"
#include "LabelController.h"
#include "OutputRouting.h"
#include "PushButtonController.h"
#include "SetupView.h"
#include "TestApp.h"
#include "ToggleButtonController.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace NS_SetupView;
using zqtest::Writes;

// Keeps the list's own order, so a comparison with an expected list fails on a swapped entry as
// well as on a missing one.
QStringList texts(const RoutingList& list)
{
    QStringList out;
    for (const RoutingItem& i : list)
        out << i.text;
    return out;
}

// Collects the parameter value behind each row. Value and row number agree only while a list has
// no gaps: in a list that runs 0 to 7 and then 12, row 8 holds 12.
QVector<int> values(const RoutingList& list)
{
    QVector<int> out;
    for (const RoutingItem& i : list)
        out << i.value;
    return out;
}

// Both ends are included: range(0, 7) gives eight values and range(12, 15) gives four. A start
// above the end gives an empty list.
QVector<int> range(int from, int to)
{
    QVector<int> out;
    for (int v = from; v <= to; ++v)
        out << v;
    return out;
}

TEST(OutputRoutingTest, LineOutSourcesFollowTheRateAndThePortModes)
{
    // In the full list, values 0 to 3 are the mixes, 4 to 11 the DAW outputs, 12 to 15 port A and
    // 16 to 19 port B. From rate index 2 on, 8 to 11 drop out and each ADAT port keeps its first
    // two pairs (12, 13 and 16, 17). A port in S/PDIF mode keeps only its first value, 12 or 16,
    // whatever the rate.
    const struct {
        const char* what;
        int fs;
        int modeA;
        int modeB;
        QVector<int> values;
    } cases[] = {
        {"44.1 kHz, ADAT", 0, kAdat, kAdat, range(0, 19)},
        {"48 kHz, ADAT", 1, kAdat, kAdat, range(0, 19)},
        {"88.2 kHz, ADAT", 2, kAdat, kAdat, range(0, 7) + QVector<int>{12, 13, 16, 17}},
        {"96 kHz and up", 3, kAdat, kAdat, range(0, 7) + QVector<int>{12, 13, 16, 17}},
        {"48 kHz, A S/PDIF", 1, kSpdif, kAdat, range(0, 12) + range(16, 19)},
        {"48 kHz, B S/PDIF", 0, kAdat, kSpdif, range(0, 16)},
        {"96 kHz, both S/PDIF", 2, kSpdif, kSpdif, range(0, 7) + QVector<int>{12, 16}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(values(lineOutItems(c.fs, c.modeA, c.modeB)), c.values) << c.what;

    EXPECT_EQ(texts(lineOutItems(0, kAdat, kAdat)),
              QStringList({"Mix 1 L/R", "Mix 2 L/R", "Mix 3 L/R", "Mix 4 L/R", "DAW Out 1/2", "DAW Out 3/4",
                           "DAW Out 5/6", "DAW Out 7/8", "DAW Out 9/10", "DAW Out 11/12", "DAW Out 13/14",
                           "DAW Out 15/16", "ADAT A In 1/2", "ADAT A In 3/4", "ADAT A In 5/6", "ADAT A In 7/8",
                           "ADAT B In 1/2", "ADAT B In 3/4", "ADAT B In 5/6", "ADAT B In 7/8"}));
    // The first eight rows are the mixes and DAW outputs that remain at this rate, so mid(8)
    // leaves just the digital inputs, one row for each S/PDIF port.
    EXPECT_EQ(texts(lineOutItems(2, kSpdif, kSpdif)).mid(8), QStringList({"S/PDIF A In L/R", "S/PDIF B In L/R"}));

    // The digital outputs offer the analog inputs at 12 to 15 where the line outputs offer port A,
    // so the same number names a different source in the two lists.
    EXPECT_EQ(values(digitalOutItems(0)), range(0, 15));
    EXPECT_EQ(values(digitalOutItems(3)), range(0, 7) + range(12, 15)) << "jumps from 7 to 12";
    EXPECT_EQ(texts(digitalOutItems(1)).mid(12),
              QStringList({"Analog In 1/2", "Analog In 3/4", "Analog In 5/6", "Analog In 7/8"}));
}

TEST(OutputRoutingTest, CaptionsAndUsablePairs)
{
    // A zero-based pair becomes two one-based channels: pair 3 gives 2 * 3 + 1 = 7 and 8. In
    // S/PDIF mode the pair number has no effect on the caption, as pairs 2 and 0 show below.
    EXPECT_EQ(lineOutCaption(0), "LINE OUT 1/2");
    EXPECT_EQ(lineOutCaption(3), "LINE OUT 7/8");
    EXPECT_EQ(digitalOutCaption(kPortA, 1, kAdat), "ADAT (A) OUT 3/4");
    EXPECT_EQ(digitalOutCaption(kPortB, 3, kAdat), "ADAT (B) OUT 7/8");
    EXPECT_EQ(digitalOutCaption(kPortA, 2, kSpdif), "S/PDIF (A) OUT");
    EXPECT_EQ(digitalOutCaption(kPortB, 0, kSpdif), "S/PDIF (B) OUT");
    // S/PDIF carries one stereo pair at low and high rates alike. ADAT has four pairs up to rate
    // index 1 and two from index 2.
    const struct {
        int mode;
        int fs;
        bool pairs[4];
    } cases[] = {{kSpdif, 0, {true, false, false, false}},
                 {kSpdif, 3, {true, false, false, false}},
                 {kAdat, 1, {true, true, true, true}},
                 {kAdat, 2, {true, true, false, false}}};
    for (const auto& c : cases)
        for (int pair = 0; pair < 4; ++pair)
            EXPECT_EQ(digitalPairEnabled(pair, c.mode, c.fs), c.pairs[pair]) << c.mode << " " << c.fs << " " << pair;
}

class SetupViewTest : public zqtest::PageTest {
protected:
    // The rate index and the digital modes (bit 1 port A, bit 0 port B),
    // set before the page is made.
    SetupView* makePage(int fs, int mode)
    {
        // Parameter 77 and the rate are in place before the constructor runs, so the page builds
        // its first lists from them. Presets a test makes for other parameters must likewise come
        // before makePage if the first display is to show them.
        mem.preset(77, 0, static_cast<uint32_t>(mode));
        doc->setSamplingFrequency(fs);
        view = new SetupView(page.get(), doc.get(), nullptr);
        // Updates queued during construction run here, and the calls recorded so far are then
        // dropped. A later check of the writes therefore sees only what the test itself caused.
        zqtest::processPosted();
        mem.clearCalls();
        return view;
    }
    QStringList boxTexts(int box) const
    {
        QStringList out;
        for (int i = 0; i < view->comboBox(box)->count(); ++i)
            out << view->comboBox(box)->itemText(i);
        return out;
    }
    // Calls the box's slot by name, as a pick from the list would. The item is a row number, not a
    // parameter value. A failed ASSERT leaves only this helper, so the calling test carries on
    // with its next line.
    void choose(int box, int item)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(view->comboBox(box), "slotItemSelected", Q_ARG(int, item)));
        zqtest::processPosted();
    }

    SetupView* view = nullptr;
};

TEST_F(SetupViewTest, TheBoxesShowTheDevicesRoutingForTheRateAndModes)
{
    // Parameters 56 and 57 feed the first two line-out boxes and 60 the first box of port A. At
    // rate index 0 the lists have no gaps, so value 11 is also row 11.
    mem.preset(56, 0, 11);  // DAW Out 15/16
    mem.preset(57, 0, 18);  // ADAT B In 5/6
    mem.preset(60, 0, 13);
    makePage(0, 0);
    EXPECT_EQ(view->comboBox(kLineOutBox)->count(), 20);
    EXPECT_EQ(view->comboBox(kLineOutBox)->itemText(view->comboBox(kLineOutBox)->currentIndex()), "DAW Out 15/16");
    EXPECT_EQ(view->comboBox(kLineOutBox + 1)->itemText(view->comboBox(kLineOutBox + 1)->currentIndex()),
              "ADAT B In 5/6");
    EXPECT_EQ(view->comboBox(kDigitalABox)->itemText(view->comboBox(kDigitalABox)->currentIndex()), "Analog In 3/4");
    EXPECT_EQ(boxTexts(kHpfBox), QStringList({"40Hz", "60Hz", "80Hz", "100Hz", "120Hz"}));
    EXPECT_EQ(boxTexts(kKnobMouseBox), QStringList({"Circular", "Linear"}));
    EXPECT_EQ(boxTexts(kSliderMouseBox), QStringList({"Touch", "Jump"}));
    for (int pair = 0; pair < 4; ++pair)
        EXPECT_EQ(view->caption(pair)->text(), lineOutCaption(pair));
    EXPECT_EQ(view->geometry(), QRect(0, 0, 991, 537));
    // Box kDigitalBBox + 3 and caption 11 belong to the same output, the fourth pair of port B.
    // The caption covers y 224 to 239 and the box starts at 241, in the same column and with the
    // same width.
    EXPECT_EQ(view->comboBox(kDigitalBBox + 3)->geometry(), QRect(602, 241, 143, 20));
    EXPECT_EQ(view->caption(11)->geometry(), QRect(602, 224, 143, 16));

    // At 96 kHz the lists shrink; a value they no longer hold shows "---".
    doc->setSamplingFrequency(2);
    zqtest::processPosted();
    // Twelve rows remain: values 0 to 7, 12, 13, 16 and 17. The stored 11 is not among them, so no
    // row is current.
    EXPECT_EQ(view->comboBox(kLineOutBox)->count(), 12);
    EXPECT_EQ(view->comboBox(kLineOutBox)->currentIndex(), -1);
    EXPECT_EQ(view->comboBox(kDigitalABox)->count(), 12);
    // Value 13 has moved from row 13 to row 9, yet the same source is shown: the box has to look
    // up the row by value after each rebuild, not keep the old row number.
    EXPECT_EQ(view->comboBox(kDigitalABox)->itemText(view->comboBox(kDigitalABox)->currentIndex()), "Analog In 3/4");
    zqtest::painted(view->comboBox(kLineOutBox));
    EXPECT_EQ(view->comboBox(kLineOutBox)->shownText(), "---");
    EXPECT_TRUE(mem.writes().empty()) << "nothing is written back";

    // The device's own change is followed.
    mem.deviceChange(56, 0, 5);
    zqtest::processPosted();
    EXPECT_EQ(view->comboBox(kLineOutBox)->itemText(view->comboBox(kLineOutBox)->currentIndex()), "DAW Out 3/4");
}

TEST_F(SetupViewTest, APortInSpdifModeHasOnePairAndItsCaptionsSaySo)
{
    // Captions 0 to 3 belong to the line outputs, 4 to 7 to port A and 8 to 11 to port B, which is
    // where the offsets 4 and 8 in the loops come from.
    makePage(1, 0);
    for (int pair = 0; pair < 4; ++pair) {
        EXPECT_EQ(view->caption(4 + pair)->text(), digitalOutCaption(kPortA, pair, kAdat));
        EXPECT_TRUE(view->comboBox(kDigitalABox + pair)->isEnabled());
    }
    EXPECT_EQ(view->digitalModeGroup(kPortA)->checkedId(), 0);

    // The value 2 sets bit 1 alone, so port A's group moves to button 1 while port B's stays at
    // button 0 and its boxes stay enabled.
    mem.deviceChange(77, 0, 2);  // port A S/PDIF
    zqtest::processPosted();
    EXPECT_EQ(view->digitalModeGroup(kPortA)->checkedId(), 1);
    EXPECT_EQ(view->digitalModeGroup(kPortB)->checkedId(), 0);
    for (int pair = 0; pair < 4; ++pair) {
        EXPECT_EQ(view->caption(4 + pair)->text(), "S/PDIF (A) OUT");
        EXPECT_EQ(view->caption(4 + pair)->isEnabled(), pair == 0) << pair;
        EXPECT_EQ(view->comboBox(kDigitalABox + pair)->isEnabled(), pair == 0) << pair;
        EXPECT_TRUE(view->comboBox(kDigitalBBox + pair)->isEnabled()) << pair;
    }
    // The port mode also alters the line-out sources: one S/PDIF row takes the place of port A's
    // four ADAT rows, so these boxes must be refilled together with the port's own.
    const QStringList line = boxTexts(kLineOutBox);
    EXPECT_TRUE(line.contains("S/PDIF A In L/R"));
    EXPECT_FALSE(line.contains("ADAT A In 1/2"));
    EXPECT_TRUE(mem.writes().empty()) << "following the device writes nothing";

    // ADAT at 96 kHz: two pairs.
    mem.deviceChange(77, 0, 0);
    // The mode and the rate both change before the posted events run, so the page has to end in
    // the state that fits the two together.
    doc->setSamplingFrequency(3);
    zqtest::processPosted();
    for (int pair = 0; pair < 4; ++pair) {
        EXPECT_EQ(view->caption(8 + pair)->text(), digitalOutCaption(kPortB, pair, kAdat));
        EXPECT_EQ(view->caption(8 + pair)->isEnabled(), pair < 2) << pair;
        EXPECT_EQ(view->comboBox(kDigitalBBox + pair)->isEnabled(), pair < 2) << pair;
    }
}

TEST_F(SetupViewTest, ChoicesWriteTheirParameters)
{
    makePage(2, 0);
    choose(kLineOutBox + 1, 4);  // "DAW Out 1/2"
    choose(kDigitalABox, 8);     // "Analog In 1/2" at 96 kHz
    // Row 8 writes 12, not 8, because the list at this rate goes from 7 straight to 12. For row 4
    // the row and the value are the same.
    EXPECT_EQ(writes(), Writes({"SetPrm 57/0=4", "SetPrm 60/0=12"}));

    mem.clearCalls();
    choose(kHpfBox, 3);
    // Channel 0 appears twice: the box's own binding writes it first, then the loop over the
    // inputs writes channels 0 to 23. That makes 25 writes, compared in order.
    Writes expected{"SetPrm 4/0=3"};  // the bound box itself
    for (int ch = 0; ch < 24; ++ch)
        expected.push_back("SetPrm 4/" + std::to_string(ch) + "=3");
    EXPECT_EQ(writes(), expected) << "every input channel";

    // The digital-mode buttons replace their bit of parameter 77.
    mem.clearCalls();
    // Port B is already in S/PDIF mode. The click must add bit 1 to the stored 1, giving 3; a
    // write of 2 would switch port B back to ADAT.
    mem.preset(77, 0, 1);
    zqtest::click(view->digitalModeGroup(kPortA)->buttons()[1], QPoint(4, 4));
    EXPECT_EQ(writes(), Writes({"SetPrm 77/0=3"}));
}

TEST_F(SetupViewTest, KnobsThatFollowTheHardwareAreCovered)
{
    makePage(0, 0);
    // The value 5 is binary 0101. Bits 0 and 2 are set, so rows 0 and 2 are the ones the loop
    // expects to be covered.
    mem.deviceChange(78, 0, 5);  // pairs 1/2 and 5/6
    zqtest::processPosted();
    const QImage disabled(":/images/zq_back_hp_knob_dis.png");
    const QImage shown = zqtest::painted(view, true);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const bool hardware = row == 0 || row == 2;
        EXPECT_EQ(view->knobButton(row)->isOn(), hardware);
        EXPECT_EQ(view->cover(row)->isVisibleTo(view), hardware);
        EXPECT_EQ(view->levelDial(row)->isEnabled(), !hardware);
        // The cover's centre is in page coordinates. Subtracting the cover's top left corner gives
        // the matching point in the image, which holds only if the image is drawn unscaled from
        // that corner.
        const QPoint centre = view->cover(row)->geometry().center();
        const QPoint inImage = centre - view->cover(row)->geometry().topLeft();
        if (hardware) {
            EXPECT_EQ(shown.pixel(centre), disabled.pixel(inImage)) << "the knob-disabled image over the dial";
        }
    }
    EXPECT_TRUE(mem.writes().empty());

    // The toggle of 3/4 hands that pair to the hardware knob too.
    zqtest::click(view->knobButton(1), QPoint(4, 4));
    // The click sets bit 1 on top of the stored 5, giving 7. The next click, on row 0, starts from
    // that 7 and clears bit 0, giving 6, so each toggle has to work on the latest value and leave
    // the other rows' bits alone.
    EXPECT_EQ(writes(), Writes({"SetPrm 78/0=7"}));
    mem.clearCalls();
    zqtest::click(view->knobButton(0), QPoint(4, 4));
    EXPECT_EQ(writes(), Writes({"SetPrm 78/0=6"}));
}

TEST_F(SetupViewTest, TheLevelDialsAndLabelsFollowTheirParameters)
{
    // Parameter 75 reaches dial 2 and, further down, 73 reaches dial 0. The first is set before
    // the page exists and tests the initial read; the second arrives later and tests the update.
    mem.preset(75, 0, 100);
    makePage(0, 0);
    EXPECT_EQ(view->levelDial(2)->getValue(), 100);
    EXPECT_EQ(view->levelLabel(2)->text(), "100");
    EXPECT_EQ(view->levelDial(0)->dial()->frameCount(), 121);
    EXPECT_EQ(view->levelDial(0)->geometry(), QRect(853, 84, 28, 28));
    mem.deviceChange(73, 0, 64);
    zqtest::processPosted();
    EXPECT_EQ(view->levelDial(0)->getValue(), 64);
}

TEST_F(SetupViewTest, MouseModesChangeTheApplicationNotTheDevice)
{
    makePage(0, 0);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(view->levelDial(row)->dial()->mouseMode(), 0);
    choose(kKnobMouseBox, 1);  // Linear
    EXPECT_EQ(doc->knobMouseControl(), 1);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(view->levelDial(row)->dial()->mouseMode(), CDial::kLinear) << "at once";
    choose(kSliderMouseBox, 1);
    EXPECT_EQ(doc->sliderMouseControl(), 1);
    EXPECT_TRUE(mem.writes().empty());

    // A page made afterwards starts in the document's modes.
    delete view;
    // Built directly, without makePage and without running posted events, so the constructor
    // itself must have taken both modes from the document.
    view = new SetupView(page.get(), doc.get(), nullptr);
    EXPECT_EQ(view->comboBox(kKnobMouseBox)->currentIndex(), 1);
    EXPECT_EQ(view->comboBox(kSliderMouseBox)->currentIndex(), 1);
    EXPECT_EQ(view->levelDial(0)->dial()->mouseMode(), CDial::kLinear);
}

TEST_F(SetupViewTest, TheControlPanelButtonStartsTheMidiSetupUtility)
{
    makePage(0, 0);
    QTemporaryDir dir;
    const QString marker = dir.filePath("started");
    const QString script = dir.filePath("midi-setup.sh");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // It stays until the test lets it go, as a utility's window does.
        f.write(("#!/bin/sh\necho \"$#\" > '" + marker + "'\ni=0\n"
                 "while [ ! -e '" + dir.filePath("release") + "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                 "touch '" + dir.filePath("done") + "'\n")
                    .toUtf8());
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    setenv(MIDI_SETUP_VARIABLE, script.toLocal8Bit().constData(), 1);
    {
        zqtest::MessageBoxWatcher boxes(QMessageBox::Ok);
        zqtest::click(view->controlPanelButton(), QPoint(5, 5));
        EXPECT_TRUE(boxes.seen().empty());
    }
    // The utility runs as its own process, so the marker appears some time after the click. The
    // loop gives it up to 500 * 10 ms = 5 s.
    for (int i = 0; i < 500 && !QFile::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(QFile::exists(marker));
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll().trimmed(), "0") << "started without arguments";
    // A click that blocked until the script ended would return only after "done" was written, so
    // its absence shows that the page stays usable meanwhile.
    EXPECT_FALSE(QFile::exists(dir.filePath("done"))) << "the click waited for the utility";
    QFile release(dir.filePath("release"));
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();

    // Two ways to fail: the empty entry stands for the variable not being set at all, the other
    // names a program that does not exist. Both must end in exactly one message box.
    for (const char* program : {"", "/nonexistent/midi-setup"}) {
        SCOPED_TRACE(program);
        if (*program)
            setenv(MIDI_SETUP_VARIABLE, program, 1);
        else
            unsetenv(MIDI_SETUP_VARIABLE);
        zqtest::MessageBoxWatcher boxes(QMessageBox::Ok);
        zqtest::click(view->controlPanelButton(), QPoint(5, 5));
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].text, "Could not start Control Panel.");
        EXPECT_EQ(boxes.seen()[0].title, "mixDeck ZQ640");
        EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Critical);
    }
    // The environment belongs to the whole process, so the variable is removed for the tests that
    // run after this one.
    unsetenv(MIDI_SETUP_VARIABLE);
}

}  // namespace
