// Presets on the real editor libraries of the stage: a preset saved from
// the channel-strip or reverb editor of an effect window loads back into
// it, the class written follows the editor (mono or stereo strip, reverb
// type), and a preset of another effect is refused. The program lies in a
// test application folder whose contents/plugins/fx is the stage's, so the
// windows load the libraries exactly as the application does.
#include "EffectAddresses.h"
#include "EffectFixture.h"
#include "FileDialogAnswerer.h"
#include "MyQpxPresetFile.h"
#include "MySettings.h"
#include "PaneClassIds.h"
#include "PresetFileBytes.h"
#include "PresetHelpers.h"
#include "SetupData.h"
#include "ItemIds.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstring>

#include <map>
#include <string>
#include <vector>

using namespace zqtest;

namespace {

using Values = std::map<uint16_t, uint32_t>;

bool isPresetOf(const QString& path, const Ostrel::TUID id)
{
    return MyQpxPresetFile::checkID(path.toUtf8().constData(), Ostrel::FUID(id)) == 1;
}

// The component state inside a preset file, and a preset file of the class
// whose 32-digit id `classId` is, holding state.
QByteArray componentState(const QByteArray& preset)
{
    return QByteArray::fromStdString(presettest::componentState(preset.toStdString()));
}
QByteArray presetOf(const QByteArray& classId, const QByteArray& state)
{
    return QByteArray::fromStdString(presettest::presetOf(classId.toStdString(), state.toStdString()));
}

class EffectEditorPresetsTest : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        MySettings().setValue("FX/FX0/WorkingFolder0", folder.path());
        for (int type = 0; type < 3; ++type)
            MySettings().setValue(QString("FX/AURELX/WorkingFolder%1").arg(type), folder.path());
    }
    QString file(const QString& name) const { return folder.filePath(name); }

    // The channel-strip window on strip 0 (unit 0), the effect assigned.
    EffectWindow* openStrip()
    {
        assign(0, true);
        edit(0, true);
        return window();
    }
    // The reverb window at the reverb type the device holds.
    EffectWindow* openReverb(uint32_t type)
    {
        mem.preset(FxRevType, 0, type);
        master()->masterEffectEditOnOff(30, 2);
        settle();
        return master()->window();
    }

    // Values away from each item's default: two thirds up its range, or
    // its top for a switch. `low` gives the bottoms instead.
    Values spread(const std::vector<uint16_t>& addresses, bool low) const
    {
        Values v;
        for (uint16_t a : addresses) {
            const ParamSpec s = mem.spec(a);
            const int32_t high = s.max - s.min >= 2 ? s.min + (s.max - s.min) * 2 / 3 : s.max;
            v[a] = uint32_t(low ? s.min : high);
        }
        return v;
    }
    void presetAll(const Values& values, uint16_t channel)
    {
        for (const auto& [a, value] : values)
            mem.preset(a, channel, value);
    }
    // The device changes every value; the editor follows on the GUI thread.
    void changeAtDevice(const Values& values, uint16_t channel)
    {
        for (const auto& [a, value] : values)
            mem.deviceChange(a, channel, value);
        settle();
    }
    Values held(const Values& like, uint16_t channel) const
    {
        Values v;
        for (const auto& entry : like)
            v[entry.first] = mem.value(entry.first, channel);
        return v;
    }
    // Saves through the file menu's save under name; the file's path.
    QString saveAs(EffectWindow* w, const QString& name)
    {
        FileDialogAnswerer dialogs({file(name)});
        w->fileSave();
        return file(name + ".qpxpreset");
    }

    QTemporaryDir folder;
};

TEST_F(EffectEditorPresetsTest, APresetSavedFromTheChannelStripEditorLoadsBackIntoIt)
{
    const Values saved = spread(stripAddresses(), false);
    presetAll(saved, 0);
    EffectWindow* w = openStrip();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->currentEditor(), nullptr) << "no channel-strip library in the fx folder";
    EXPECT_EQ(w->currentEditor()->size(), QSize(560, 315));

    const QString path = saveAs(w, "Punchy");
    EXPECT_TRUE(isPresetOf(path, Ostrel::kChannelStripMonoComponentId)) << "strip 0 is mono";
    EXPECT_FALSE(isPresetOf(path, Ostrel::kChannelStripStereoComponentId));
    EXPECT_EQ(selectedEntry(w->presetCombo()), "Punchy");

    changeAtDevice(spread(stripAddresses(), true), 0);
    ASSERT_NE(held(saved, 0), saved);
    mem.clearCalls();
    w->selected_presetCombo(w->presetCombo()->currentIndex());
    EXPECT_EQ(held(saved, 0), saved);
    ASSERT_FALSE(mem.writes().empty());
    for (const MemCall& c : mem.writes()) {
        EXPECT_TRUE(c.send) << c.prmId << ": the loaded state goes to the device";
        EXPECT_EQ(c.channel, 0) << c.prmId << ": only the edited unit";
    }
}

TEST_F(EffectEditorPresetsTest, ALinkedPairSavesTheStereoClassAndTakesMonoPresetsToo)
{
    const Values mono = spread(stripAddresses(), false);
    presetAll(mono, 0);
    assign(0, true);  // unit 0
    link(2, true);
    assign(2, true);  // units 1 and 2
    const uint32_t patch = mem.value(ChFxInsPrePatch, uint16_t(SetupData::prmChFromChNum(2)));
    ASSERT_GT(patch, 1u);
    const uint16_t unit = uint16_t(patch - 1);
    edit(0, true);
    EffectWindow* w = window();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->currentEditor(), nullptr);
    const QString monoPath = saveAs(w, "Mono");

    w->selected_chCombo(1);  // the pair
    ASSERT_EQ(w->currentChannel(), 2);
    const QString stereoPath = saveAs(w, "Stereo");
    EXPECT_TRUE(isPresetOf(stereoPath, Ostrel::kChannelStripStereoComponentId));
    EXPECT_FALSE(isPresetOf(stereoPath, Ostrel::kChannelStripMonoComponentId));
    EXPECT_EQ(entries(w->presetCombo()), (std::set<QString>{"Mono", "Stereo"})) << "the box lists both classes";

    ASSERT_NE(held(mono, unit), mono);
    EXPECT_TRUE(w->loadPreset(monoPath));
    EXPECT_EQ(held(mono, unit), mono);
}

TEST_F(EffectEditorPresetsTest, AReverbPresetLoadsBackAndOnlyIntoItsType)
{
    const Values saved = spread(reverbAddresses(), false);
    presetAll(saved, 0);
    EffectWindow* w = openReverb(1);
    ASSERT_NE(w, nullptr);
    QWidget* room = w->currentEditor();
    ASSERT_NE(room, nullptr) << "no room library in the fx folder";

    const QString path = saveAs(w, "Studio");
    EXPECT_TRUE(isPresetOf(path, Ostrel::kRevRoomComponentId));
    EXPECT_FALSE(isPresetOf(path, Ostrel::kRevHallComponentId));
    EXPECT_EQ(selectedEntry(w->presetCombo()), "Studio");

    changeAtDevice(spread(reverbAddresses(), true), 0);
    mem.clearCalls();
    EXPECT_TRUE(w->loadPreset(path));
    EXPECT_EQ(held(saved, 0), saved);
    for (const MemCall& c : mem.writes())
        EXPECT_TRUE(c.send) << c.prmId;

    // The device switches to the hall: its editor takes over and refuses
    // the room's preset.
    mem.deviceChange(FxRevType, 0, 0);
    settle();
    ASSERT_NE(w->currentEditor(), nullptr);
    EXPECT_NE(w->currentEditor(), room);
    EXPECT_EQ(w->presetCombo()->count(), 0) << "the room's preset is not listed for the hall";
    changeAtDevice(spread(reverbAddresses(), true), 0);
    mem.clearCalls();
    MessageBoxWatcher boxes(QMessageBox::Ok);
    EXPECT_FALSE(w->loadPreset(path));
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "This preset file doesn't match effect type.");
    EXPECT_TRUE(mem.writes().empty());
}

TEST_F(EffectEditorPresetsTest, APresetOfTheOtherEffectIsRefused)
{
    EffectWindow* reverb = openReverb(0);
    ASSERT_NE(reverb, nullptr);
    ASSERT_NE(reverb->currentEditor(), nullptr);
    const QString hallPath = saveAs(reverb, "Hall");
    EffectWindow* strip = openStrip();
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip->currentEditor(), nullptr);
    const QString stripPath = saveAs(strip, "Strip");
    ASSERT_TRUE(isPresetOf(hallPath, Ostrel::kRevHallComponentId));
    ASSERT_TRUE(isPresetOf(stripPath, Ostrel::kChannelStripMonoComponentId));

    struct Case {
        const char* what;
        EffectWindow* window;
        QString file;
    };
    const Case cases[] = {
        {"a hall preset dropped on the channel strip", strip, hallPath},
        {"a channel-strip preset dropped on the hall", reverb, stripPath},
    };
    for (const Case& c : cases) {
        mem.clearCalls();
        MessageBoxWatcher boxes(QMessageBox::Ok);
        EXPECT_TRUE(dropOn(c.window, c.file)) << c.what;
        ASSERT_EQ(boxes.seen().size(), 1u) << c.what;
        EXPECT_EQ(boxes.seen()[0].text, "This preset file doesn't match effect type.") << c.what;
        EXPECT_TRUE(mem.writes().empty()) << c.what;
    }
    EXPECT_EQ(entries(strip->presetCombo()), std::set<QString>{"Strip"});
    EXPECT_EQ(entries(reverb->presetCombo()), std::set<QString>{"Hall"});
}

// States the libraries' components refuse whole: cut, with a parameter
// block of too few values, or another effect's under a class id of this
// one. The window says why; nothing reaches the memory or the editor.
TEST_F(EffectEditorPresetsTest, ACutOrMislabelledStateIsRefusedWithItsReasonAndChangesNothing)
{
    EffectWindow* reverb = openReverb(0);
    ASSERT_NE(reverb, nullptr);
    ASSERT_NE(reverb->currentEditor(), nullptr);
    const QByteArray hallFile = bytesOf(saveAs(reverb, "Hall"));
    const Values saved = spread(stripAddresses(), false);
    presetAll(saved, 0);
    EffectWindow* strip = openStrip();
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip->currentEditor(), nullptr);
    const QByteArray stripFile = bytesOf(saveAs(strip, "Strip"));
    const QByteArray stripId = stripFile.mid(8, 32), hallId = hallFile.mid(8, 32);
    const QByteArray state = componentState(stripFile), hall = componentState(hallFile);
    // The libraries' chunk: 8-byte headers, its parameter block (88 bytes)
    // last.
    ASSERT_EQ(state.size(), 4 + 88 + 720);
    ASSERT_EQ(hall.size(), 4 + 48);
    QByteArray tenInBlock = state.left(state.size() - 48);
    auto setLength = [&](int header, uint32_t length) {
        for (int i = 0; i < 4; ++i)
            tenInBlock[header + 4 + i] = char(uint8_t(length >> (8 * i)));
    };
    setLength(4 + 88, 712 - 48);
    setLength(tenInBlock.size() - 8 - 40, 40);

    struct Case {
        const char* what;
        EffectWindow* window;
        QByteArray preset;
        QString why;
    };
    const Case cases[] = {
        {"cut after 10 of its 22 values", strip, presetOf(stripId, state.left(4 + 40)),
         "the state holds 10 of the effect's 22 values"},
        {"a parameter block of 10 values, lengths consistent", strip, presetOf(stripId, tenInBlock),
         "the state has a chunk whose parameter block holds 10 of the 22 values"},
        {"a reverb's state under the strip's class id", strip, presetOf(stripId, hall),
         "the state holds 12 of the effect's 22 values"},
        {"cut in the middle of a value", strip, presetOf(stripId, state.left(4 + 40 + 2)),
         "the state ends inside value 11 of the effect's 22"},
        {"the strip's state under the hall's class id", reverb, presetOf(hallId, state),
         "the state has 760 bytes after the effect's 12 values, and this effect keeps no chunk (a state of another "
         "effect?)"},
    };
    changeAtDevice(spread(stripAddresses(), true), 0);
    const Values before = held(saved, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = file("bad.qpxpreset");
        writeText(path, c.preset);
        mem.clearCalls();
        MessageBoxWatcher boxes(QMessageBox::Ok);
        EXPECT_FALSE(c.window->loadPreset(path));
        settle();
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].text, "Failed to load preset file.\n" + c.why);
        EXPECT_TRUE(mem.writes().empty()) << mem.writes().front().prmId;
        EXPECT_EQ(held(saved, 0), before);
    }
    // The whole state loads.
    mem.clearCalls();
    EXPECT_TRUE(strip->loadPreset(file("Strip.qpxpreset")));
    EXPECT_EQ(held(saved, 0), saved);
}

}  // namespace
