// A reverb editor library for the tests; TEST_REV_TYPE is its revType().
#include "TestEffect.h"
#include "TestEffectIds.h"

namespace zqtest_fx {

class TestReverb : public TestEffect, public IZQEffectAurelX {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "IZQEffect/1.0")
    Q_INTERFACES(IZQEffect IZQEffectAurelX)
public:
    TestReverb()
        : TestEffect(reverbSize(TEST_REV_TYPE), kReverbStatePrm, reverbId(TEST_REV_TYPE), reverbId(TEST_REV_TYPE))
    {
    }
    int revType() override { return TEST_REV_TYPE; }
};

}  // namespace zqtest_fx

#include "TestReverb.moc"
