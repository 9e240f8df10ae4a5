// The test module driven by the host: life cycle, buses, audio with
// parameter changes in and out, state and preset files.
#include "GainFixture.h"

#include "ComponentHandler.h"
#include "MemoryStream.h"

#include "sdk/base/streams/filestream.h"
#include "sdk/base/streams/presetfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <sys/stat.h>

using namespace hosttest;
using namespace Ostrel;
using namespace Ostrel::Qpx;

namespace {

// Position of the first line equal to event, or lines.size() when there is none. A missing event
// therefore compares as later than every logged one, and callers must check the bound themselves.
size_t indexOf(const std::vector<std::string>& lines, const std::string& event)
{
    return size_t(std::find(lines.begin(), lines.end(), event) - lines.begin());
}

} // namespace

// Follows one instance from creation to destruction by the lines the module logs, checking the
// order in which the host makes and undoes each step.
TEST_F(GainFixture, LifeCycleThroughTheHost)
{
    auto plugin = makePlugin();
    ASSERT_TRUE(plugin);
    EXPECT_TRUE(plugin->hasSeparateController());
    std::vector<std::string> lines = events();
    // Both initialised, then connected: the processor greets its controller.
    EXPECT_LT(indexOf(lines, "processor initialized"), indexOf(lines, "controller initialized"));
    EXPECT_LT(indexOf(lines, "controller initialized"), indexOf(lines, "controller got: hello from the processor"));
    // Needed because a missing greeting would satisfy the comparison above. With this bound, the
    // two earlier events are proved present as well.
    EXPECT_LT(indexOf(lines, "controller got: hello from the processor"), lines.size());

    ProcessConfig config;
    ASSERT_EQ(resultOk, plugin->setupProcessing(config));
    ASSERT_EQ(resultOk, plugin->setActive(true));
    EXPECT_TRUE(logged("controller got: active"));
    EXPECT_EQ(resultFalse, plugin->setupProcessing(config));  // refused while active

    // Leaves the lines of the teardown alone in the log. The instance is still active here, so its
    // destructor has to deactivate it before terminating anything.
    clearFunction();
    plugin.reset();
    lines = events();
    const std::vector<std::string> expected = {"controller got: inactive", "controller terminated",
                                               "processor terminated"};
    // Holds the position of the previous event, so each must come no earlier than the one before;
    // other lines may stand between them.
    size_t at = 0;
    for (const std::string& event : expected) {
        const size_t found = indexOf(lines, event);
        ASSERT_LT(found, lines.size()) << event;
        EXPECT_GE(found, at) << event;
        at = found;
    }
    EXPECT_TRUE(logged("processor destroyed"));
    EXPECT_TRUE(logged("controller destroyed"));
}

// Asks the processor directly about its fixed shape: one stereo bus each way, one event input and
// 32-bit samples only.
TEST_F(GainFixture, BusesAndArrangements)
{
    auto plugin = makePlugin();
    ASSERT_TRUE(plugin);
    EXPECT_EQ(std::vector<int32>{2}, plugin->audioInputChannels());
    EXPECT_EQ(std::vector<int32>{2}, plugin->audioOutputChannels());
    IComponent* component = plugin->getComponent();
    EXPECT_EQ(1, component->getBusCount(kEvent, kInput));
    BusInfo info{};
    ASSERT_EQ(resultOk, component->getBusInfo(kEvent, kInput, 0, info));
    EXPECT_EQ(1, info.channelCount);

    SpeakerArrangement mono = SpeakerArr::kMono, stereo = SpeakerArr::kStereo;
    EXPECT_EQ(resultFalse, plugin->getProcessor()->setBusArrangements(&mono, 1, &mono, 1));
    EXPECT_EQ(resultOk, plugin->getProcessor()->setBusArrangements(&stereo, 1, &stereo, 1));
    // Starts at 0 so that the stereo value below must have been written by the call.
    SpeakerArrangement arr = 0;
    EXPECT_EQ(resultOk, plugin->getProcessor()->getBusArrangement(kOutput, 0, arr));
    EXPECT_EQ(SpeakerArr::kStereo, arr);
    EXPECT_EQ(resultFalse, plugin->getProcessor()->canProcessSampleSize(kSample64));
}

TEST_F(GainFixture, SetupFor64BitSamplesIsRefusedAndTheHostKeepsItsSetup)
{
    auto plugin = makePlugin();
    ASSERT_TRUE(plugin);
    ProcessConfig config;
    config.maxSamplesPerBlock = 64;
    ASSERT_EQ(resultOk, plugin->setupProcessing(config));
    ProcessConfig wide = config;
    // The refused setup also asks for longer blocks. Had the host stored it, the 128-sample block
    // below would fit within 4096; its refusal shows that the limit of 64 still holds.
    wide.symbolicSampleSize = kSample64;
    wide.maxSamplesPerBlock = 4096;
    EXPECT_EQ(resultFalse, plugin->setupProcessing(wide));
    ASSERT_EQ(resultOk, plugin->setActive(true));
    AudioBlock tooLong = plugin->makeBlock(128);
    EXPECT_EQ(invalidArgument, plugin->process(tooLong));  // still the 64-sample setup
    AudioBlock block = constantBlock(*plugin, 64, 0.5f);
    EXPECT_EQ(resultOk, plugin->process(block));
    EXPECT_EQ(0.5f, block.outputs[0][1][63]);
}

// Walks through the refusals in order: no setup, then set up and active but with a block of the
// wrong shape. A block can be made before setup because its shape comes from the buses.
TEST_F(GainFixture, ProcessingNeedsAnActivePluginAndABlockOfItsShape)
{
    auto plugin = makePlugin();
    ASSERT_TRUE(plugin);
    AudioBlock block = plugin->makeBlock(16);
    EXPECT_EQ(notInitialized, plugin->process(block));
    EXPECT_EQ(notInitialized, plugin->setActive(true));  // not set up
    ProcessConfig config;
    plugin->setupProcessing(config);
    plugin->setActive(true);
    AudioBlock wrong = block;
    // One input channel fewer than the bus has.
    wrong.inputs[0].pop_back();
    EXPECT_EQ(invalidArgument, plugin->process(wrong));
    wrong = block;
    // One channel now holds 3 samples while the block still says 16. Each wrong block starts from
    // a fresh copy, so only one thing is wrong at a time.
    wrong.outputs[0][0].resize(3);
    EXPECT_EQ(invalidArgument, plugin->process(wrong));
    // An empty block is valid and must not be mistaken for a malformed one.
    AudioBlock empty = plugin->makeBlock(0);
    EXPECT_EQ(resultOk, plugin->process(empty));
}

// Values such as 0.5 and 0.25 are exact in binary, so the outputs are compared for equality
// without a tolerance.
TEST_F(GainFixture, AudioFollowsParameterChangesAtTheirSampleOffsets)
{
    auto plugin = makeActivePlugin();
    ASSERT_TRUE(plugin);
    AudioBlock block = constantBlock(*plugin, 128, 0.5f);
    // The gain is twice the parameter: 0.25 gives 0.5, so an input of 0.5 leaves as 0.25. Samples
    // 63 and 64 are checked below as the two sides of the change.
    plugin->setParameter(testgain::kGainId, 0.25, 64);  // gain 0.5 from sample 64 on
    ASSERT_EQ(resultOk, plugin->process(block));
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(0.5f, block.outputs[0][ch][0]);
        EXPECT_EQ(0.5f, block.outputs[0][ch][63]);
        EXPECT_EQ(0.25f, block.outputs[0][ch][64]);
        EXPECT_EQ(0.25f, block.outputs[0][ch][127]);
    }
    // The meter comes out and reaches the controller.
    ASSERT_EQ(1u, plugin->lastOutputChanges().size());
    EXPECT_EQ(testgain::kPeakId, plugin->lastOutputChanges()[0].first);
    // The meter shows the louder first half of the block, not the 0.25 it ends with.
    EXPECT_DOUBLE_EQ(0.5, plugin->lastOutputChanges()[0].second);
    EXPECT_DOUBLE_EQ(0.5, plugin->getController()->getParamNormalized(testgain::kPeakId));

    // The steps build on each other, since the plug-in keeps every earlier value. The invert step
    // gives -0.25 because the gain of 0.5 still applies, and leaving bypass returns to silence
    // because the mode is still mute.
    struct Step {
        ParamID id;
        ParamValue value;
        float out;
    } steps[] = {
        {testgain::kGainId, 0.25, 0.25f},   // stays
        {testgain::kModeId, 0.5, -0.25f},   // invert
        {testgain::kModeId, 1.0, 0.0f},     // mute
        {testgain::kBypassId, 1.0, 0.5f},   // bypass passes the input
        {testgain::kBypassId, 0.0, 0.0f},   // muted again
    };
    for (const Step& s : steps) {
        plugin->setParameter(s.id, s.value);
        block = constantBlock(*plugin, 32, 0.5f);
        ASSERT_EQ(resultOk, plugin->process(block));
        EXPECT_EQ(s.out, block.outputs[0][0][0]) << s.id << " " << s.value;
        EXPECT_EQ(s.out, block.outputs[0][1][31]) << s.id << " " << s.value;
    }
}

// Copies state from one running instance to another, then checks both halves of the second: the
// controller by its parameter values, the processor by its sound.
TEST_F(GainFixture, StateTravelsToASecondInstance)
{
    auto first = makeActivePlugin();
    auto second = makeActivePlugin();
    ASSERT_TRUE(first && second);
    first->setParameter(testgain::kGainId, 0.2);
    first->setParameter(testgain::kModeId, 0.5);
    AudioBlock block = constantBlock(*first, 8, 0.5f);
    // Parameter changes wait in the host until a block is processed; without this call the saved
    // state would not hold them.
    first->process(block);

    std::vector<char> componentState, controllerState;
    ASSERT_TRUE(first->getState(componentState, controllerState));
    EXPECT_EQ(size_t(testgain::kStateSize), componentState.size());
    EXPECT_EQ(0, std::memcmp(componentState.data(), "QTG1", 4));
    ASSERT_TRUE(second->setState(componentState, controllerState));
    EXPECT_DOUBLE_EQ(0.2, second->getController()->getParamNormalized(testgain::kGainId));
    EXPECT_DOUBLE_EQ(0.5, second->getController()->getParamNormalized(testgain::kModeId));
    block = constantBlock(*second, 8, 0.5f);
    second->process(block);
    // A parameter of 0.2 is a gain of 0.4, so 0.5 becomes 0.2, with the sign turned by the invert
    // mode.
    EXPECT_FLOAT_EQ(-0.2f, block.outputs[0][0][0]);

    // A damaged state is refused and changes nothing.
    std::vector<char> cut(componentState.begin(), componentState.begin() + 10);
    EXPECT_FALSE(second->setState(cut, {}));
    std::vector<char> wrongTag = componentState;
    wrongTag[0] = 'X';
    EXPECT_FALSE(second->setState(wrongTag, {}));
    EXPECT_DOUBLE_EQ(0.2, second->getController()->getParamNormalized(testgain::kGainId));
    block = constantBlock(*second, 8, 0.5f);
    second->process(block);
    EXPECT_FLOAT_EQ(-0.2f, block.outputs[0][0][0]);
}

// Saves from one instance and loads into another. The gain stands for the processor's state and
// the editor size for the controller's, so a preset missing either part would fail.
TEST_F(GainFixture, PresetFileRestoresProcessorAndController)
{
    TempDir dir;
    const std::string path = dir / "gain.qpxpreset";
    auto first = makeActivePlugin();
    ASSERT_TRUE(first);
    first->setParameter(testgain::kGainId, 0.3);
    AudioBlock block = constantBlock(*first, 8, 0.5f);
    // Hands the queued gain to the processor, whose state is what the preset stores.
    first->process(block);
    std::string error;
    ASSERT_TRUE(first->openEditor(error)) << error;
    ViewRect bigger{0, 0, 640, 480};
    first->getEditorView()->onSize(&bigger);  // kept in the controller's state
    first->closeEditor();
    ASSERT_TRUE(first->savePreset(path, "<meta/>", error)) << error;

    // The layout: header, then the chunks in the order written.
    std::string bytes = readTextFile(path);
    ASSERT_GE(bytes.size(), 48u);
    EXPECT_EQ("QPX3", bytes.substr(0, 4));
    // 32 characters of the class id and the terminating zero.
    char digits[33];
    testgain::kProcessorClass.toString(digits);
    // The class id occupies bytes 8 to 39 as text. The header is 48 bytes long, and the
    // processor's state begins directly after it with its own tag.
    EXPECT_EQ(std::string(digits), bytes.substr(8, 32));
    EXPECT_EQ("QTG1", bytes.substr(48, 4));
    EXPECT_FALSE(std::ifstream(path + ".part").good());

    auto second = makeActivePlugin();
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->loadPreset(path, error)) << error;
    EXPECT_DOUBLE_EQ(0.3, second->getController()->getParamNormalized(testgain::kGainId));
    block = constantBlock(*second, 8, 0.5f);
    second->process(block);
    // 0.3 is a gain of 0.6, and 0.5 * 0.6 = 0.3.
    EXPECT_FLOAT_EQ(0.3f, block.outputs[0][0][0]);
    ASSERT_TRUE(second->openEditor(error)) << error;
    ViewRect size{};
    second->getEditorView()->getSize(&size);
    EXPECT_EQ(640, size.getWidth());
    EXPECT_EQ(480, size.getHeight());
}

// Tries files that must not be loaded and saves that cannot succeed, checking the reason given and
// that neither the plug-in nor an existing file changes.
TEST_F(GainFixture, PresetsOfAnotherClassOrDamagedFilesAreRefused)
{
    TempDir dir;
    auto plugin = makeActivePlugin();
    ASSERT_TRUE(plugin);
    plugin->setParameter(testgain::kGainId, 0.1);
    AudioBlock block = constantBlock(*plugin, 8, 0.5f);
    plugin->process(block);

    // A preset of the same state under another class id.
    const std::string foreign = dir / "foreign.qpxpreset";
    FileStream* stream = FileStream::open(foreign.c_str(), "wb");
    ASSERT_TRUE(stream);
    // The stored state has the gain at 0.1 and is valid for this processor; the class id alone is
    // foreign. A refusal can therefore only come from the class check.
    ASSERT_TRUE(PresetFile::savePreset(stream, FUID(1, 2, 3, 4), plugin->getComponent()));
    stream->release();

    std::string error;
    // The live gain is moved away from the stored 0.1, and the block carries it to the processor.
    // If a refused load restored anything, the output at the end would be 0.1 instead of 0.9.
    plugin->setParameter(testgain::kGainId, 0.9);
    plugin->process(block);
    EXPECT_FALSE(plugin->loadPreset(foreign, error));
    EXPECT_NE(std::string::npos, error.find("another plug-in")) << error;

    // The opening tag is right, but 21 bytes are too few for the 48-byte header.
    dir.write("junk.qpxpreset", "QPX3 but nothing else");
    EXPECT_FALSE(plugin->loadPreset(dir / "junk.qpxpreset", error));
    EXPECT_NE(std::string::npos, error.find("not a preset file")) << error;
    EXPECT_FALSE(plugin->loadPreset(dir / "missing.qpxpreset", error));
    EXPECT_NE(std::string::npos, error.find("cannot read")) << error;

    block = constantBlock(*plugin, 8, 0.5f);
    plugin->process(block);
    EXPECT_FLOAT_EQ(0.9f, block.outputs[0][0][0]);  // nothing was restored

    // A failed save leaves an existing file as it was.
    const std::string kept = dir / "kept.qpxpreset";
    dir.write("kept.qpxpreset", "old bytes");
    ::chmod(dir.path().c_str(), 0500);
    // The folder is read-only during this call, so the temporary file beside the target cannot be
    // created. Write permission returns straight after, before any check can end the test.
    const bool saved = plugin->savePreset(kept, nullptr, error);
    ::chmod(dir.path().c_str(), 0700);
    if (!saved) {  // (root may write anyway)
        EXPECT_EQ("old bytes", readTextFile(kept));
        EXPECT_NE(std::string::npos, error.find("cannot write")) << error;
    }
    // Missing folders are not created for the caller; the save simply fails.
    EXPECT_FALSE(plugin->savePreset(dir / "no/such/folder/x.qpxpreset", nullptr, error));
}
