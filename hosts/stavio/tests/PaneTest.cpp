// Effect plug-ins in panes, through the plug-in host library, and their
// classes reachable through the host's component factory.
#include "TestHost.h"

#include "TestGain.h"

namespace stavio_test {

// Every test here starts with a running host and the gain bundle loaded; a fatal failure in SetUp
// keeps the test body from running.
class PaneTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        start();
        ASSERT_TRUE(host->getModuleLoader().loadModule(testStage() + "/QPX3/QpxGainTest.bundle"));
    }
};

TEST_F(PaneTest, APaneProcessesAndKeepsItsState)
{
    std::string error;
    int id = host->getPanes().open(testgain::kProcessorName, 48000, 256, error);
    ASSERT_GT(id, 0) << error;
    qpx3host::PluginInstance* p = host->getPanes().get(id);
    ASSERT_NE(p, nullptr);
    p->setParameter(testgain::kGainId, 0.25);  // gain 0.5
    qpx3host::AudioBlock block = p->makeBlock(64);
    ASSERT_FALSE(block.inputs.empty());
    for (auto& ch : block.inputs[0])
        std::fill(ch.begin(), ch.end(), 1.0f);
    ASSERT_EQ(p->process(block), resultOk);
    // Sample 63 is the last of the 64-frame block, so the gain must hold to its end: 1.0 in gives
    // 0.5 out, while 0.25 would mean the normalized value was used as the gain itself.
    EXPECT_FLOAT_EQ(block.outputs[0][0][63], 0.5f);

    std::vector<char> component, controller;
    ASSERT_TRUE(p->getState(component, controller));
    int other = host->getPanes().open(testgain::kProcessorName, 48000, 256, error);
    ASSERT_GT(other, 0) << error;
    ASSERT_TRUE(host->getPanes().get(other)->setState(component, controller));
    // setParameter was never called on this second pane, so its controller must get 0.25 from the
    // two saved state buffers.
    EXPECT_DOUBLE_EQ(host->getPanes().get(other)->getController()->getParamNormalized(testgain::kGainId), 0.25);

    EXPECT_TRUE(host->getPanes().process(other, 32, error)) << error;
    EXPECT_TRUE(p->openEditor(error)) << error;
    p->closeEditor();
    EXPECT_TRUE(host->getPanes().close(id));
    EXPECT_FALSE(host->getPanes().close(id));
    // Failure is -1, outside the positive ids that a successful open returns.
    EXPECT_EQ(host->getPanes().open("No Such Plug-in", 48000, 256, error), -1);
}

TEST_F(PaneTest, ComponentFactoryCreatesClassesOfEveryModule)
{
    CrossModuleFactory* f = host->getFactory();
    // The count includes one module besides the gain bundle loaded in SetUp.
    EXPECT_EQ(f->countModules(), 2);
    FUnknown* gain = f->createObject("Name", testgain::kProcessorName);
    ASSERT_NE(gain, nullptr);
    FUnknownPtr<IPluginBase> base(gain);
    EXPECT_TRUE(base);
    EXPECT_EQ(f->releaseObject(gain), resultOk);
    EXPECT_EQ(f->releaseObject(gain), invalidArgument);  // not twice
    EXPECT_EQ(f->createObject("Name", "Nothing"), nullptr);
    // The first argument selects what is matched; an unknown attribute gives null, just as an
    // unknown name does.
    EXPECT_EQ(f->createObject("Colour", "red"), nullptr);
}

} // namespace stavio_test
