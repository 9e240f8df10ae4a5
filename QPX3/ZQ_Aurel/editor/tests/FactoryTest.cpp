/*
 * Checks that a plug-in factory assembles matching parts for each reverb type. The effect comes
 * first, because the storage and the core are created from it; the editor then reads the storage
 * through a recording wrapper. Each part is checked for its class, its starting program or its
 * background. A last test takes the factory from the library's entry point.
 */
#include "EditorFixture.h"
#include "YQrpPluginFactory.h"

#include "ZQ_Aurel/CSReverb.h"
#include "ZQ_Aurel/YSReverbEffect.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using aurel::YQrpPluginFactory;

// One row per build: the reverb type, the number and name of its starting program, and its
// background picture.
struct BuildCase {
    long type;
    long program;
    const char* programName;
    const char* background;
};

class FactoryTest : public ::testing::TestWithParam<BuildCase> {};

// Each build starts on its own program and its editor shows its own type.
TEST_P(FactoryTest, AssemblesTheBuild)
{
    const BuildCase& c = GetParam();
    YQrpPluginFactory factory(c.type);
    std::unique_ptr<YEffect> effect(factory.CreateEffect(nullptr));
    ASSERT_NE(dynamic_cast<YSReverbEffect*>(effect.get()), nullptr);
    YM7QParameterStorage* storage = factory.CreateParameterStorage(effect.get(), 0);
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->GetProgram(), c.program);
    char name[64] = {0};
    storage->GetProgramName(name, sizeof name - 1);
    EXPECT_STREQ(name, c.programName);
    std::unique_ptr<YPluginCore> core(factory.CreatePluginCore(effect.get()));
    EXPECT_NE(dynamic_cast<CSReverb*>(core.get()), nullptr);

    RecordingWrapper wrapper(c.type);
    // Has to be set before the editor opens, since an editor without storage builds no graph.
    wrapper.storage = storage;
    std::unique_ptr<YGuiEditor> editor(factory.CreateGuiEditor(&wrapper));
    auto* reverb = dynamic_cast<YSReverbEditor*>(editor.get());
    ASSERT_NE(reverb, nullptr);
    editor->DoOpen(YPoint{0, 0});
    EXPECT_STREQ(reverb->GetBackgroundName(), c.background);
    EXPECT_EQ(reverb->GetShape().GetReverbType(), c.type);
    // The program's Reverb Time index reached the display model.
    EXPECT_EQ(reverb->GetShape().GetReverbTime(),
              static_cast<int16_t>(storage->NormalizedToYLib(0, storage->GetNormalizedValue(0))));
    // Taken down in reverse: the editor goes first, while its wrapper and storage still exist,
    // then the core, then the effect.
    editor->DoClose();
    editor.reset();
    core.reset();
    effect->DoDispose(); // releases the adopted storage
}

INSTANTIATE_TEST_SUITE_P(Builds, FactoryTest,
                         ::testing::Values(BuildCase{0, 0, "Large Hall", "Back_Hall.png"},
                                           BuildCase{1, 2, "Warm Room", "Back_Room.png"},
                                           BuildCase{2, 4, "Plate1", "Back_Plate.png"}),
                         [](const ::testing::TestParamInfo<BuildCase>& i) {
                             return std::string(BuildName(i.param.type));
                         });

// The entry point of the build linked here (room).
TEST(FactoryEntryTest, CreatesTheLinkedBuildsFactory)
{
    YQrpFactory* factory = aurel::CreateQrpFactoryInstance();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(static_cast<YQrpPluginFactory*>(factory)->GetReverbType(), 1);
    // A count of 0 shows that the caller held the only reference.
    EXPECT_EQ(factory->Release(), 0);
}

} // namespace
