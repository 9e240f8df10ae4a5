// Preset files of the application written from and read into the real
// channel-strip editor.
#include "FakeMemAPI.h"
#include "IZQEffect.h"
#include "ItemIds.h"
#include "MyQpxPresetFile.h"
#include "PaneClassIds.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace {

class ChannelStripPresetTest : public ::testing::Test {
protected:
    // The effect is set to stereo, and the first test expects its uid to mark a saved preset with
    // the stereo component id, not the mono one.
    void SetUp() override
    {
        zqtest::ensureApp();
        QPluginLoader loader(QCoreApplication::applicationDirPath() +
                             "/contents/plugins/fx/libChannelStrip_ZQ640.so");
        effect = qobject_cast<IZQEffect*>(loader.instance());
        ASSERT_NE(effect, nullptr) << loader.errorString().toStdString();
        window = std::make_unique<QWidget>();
        ASSERT_NE(effect->create(window.get(), kZQEffectCheck), nullptr);
        effect->setMemAPI(&mem);
        effect->setStereo(true);
        effect->setCh(kUnit);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { window.reset(); }

    // Keeps the order in which mem recorded the writes, so the last entry is the value written
    // last.
    std::vector<uint32_t> drivesWritten()
    {
        std::vector<uint32_t> out;
        for (const zqtest::MemCall& c : mem.writes())
            if (c.prmId == FxCompDrive && c.channel == kUnit)
                out.push_back(c.value);
        return out;
    }

    static constexpr uint16_t kUnit = 1;
    // Declared before window and so destroyed after it, because the effect is handed its address.
    zqtest::FakeMemAPI mem;
    std::unique_ptr<QWidget> window;
    IZQEffect* effect = nullptr;
    QTemporaryDir dir;
};

TEST_F(ChannelStripPresetTest, APresetSavedFromTheEditorLoadsBackIntoIt)
{
    // The change has to be delivered before the save, or the file would not hold 42.
    mem.deviceChange(FxCompDrive, kUnit, 42);
    zqtest::processPosted();
    const QByteArray path = dir.filePath("strip.qpxpreset").toUtf8();
    MyQpxPresetFile file(effect->getQpxComponent());
    ASSERT_TRUE(file.save(path.constData(), effect->uid()));
    EXPECT_EQ(MyQpxPresetFile::checkID(path.constData(), Ostrel::FUID(Ostrel::kChannelStripStereoComponentId)), 1);
    EXPECT_EQ(MyQpxPresetFile::checkID(path.constData(), Ostrel::FUID(Ostrel::kChannelStripMonoComponentId)), 0);

    // Moves the drive off the saved value and drops the calls recorded so far: with 7 held, a
    // final write of 42 can only come from the load.
    mem.deviceChange(FxCompDrive, kUnit, 7);
    zqtest::processPosted();
    mem.clearCalls();
    ASSERT_TRUE(file.load(path.constData(), effect->uid()));
    const std::vector<uint32_t> drives = drivesWritten();
    ASSERT_FALSE(drives.empty());
    // Only the last write counts, since a load may write the drive more than once.
    EXPECT_EQ(drives.back(), 42u) << "the saved drive goes back to the device";
}

TEST_F(ChannelStripPresetTest, AReverbPresetIsRefusedAndChangesNothing)
{
    const QByteArray path = dir.filePath("strip.qpxpreset").toUtf8();
    MyQpxPresetFile file(effect->getQpxComponent());
    // The same component's state is saved under the hall reverb's id, so the file differs from a
    // loadable one in its id alone.
    ASSERT_TRUE(file.save(path.constData(), Ostrel::FUID(Ostrel::kRevHallComponentId)));
    // Clears what the setup wrote, so that an empty list afterwards shows the refused load sent
    // nothing.
    mem.clearCalls();
    EXPECT_FALSE(file.load(path.constData(), effect->uid()));
    EXPECT_TRUE(mem.writes().empty());
}

}  // namespace
