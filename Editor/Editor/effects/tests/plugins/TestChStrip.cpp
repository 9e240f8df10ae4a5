// A channel-strip editor library for the tests (fxType 0). Built twice, as
// variants 1 and 2, so that two libraries answer the same type.
#include "TestEffect.h"
#include "TestEffectIds.h"

namespace zqtest_fx {

class TestChStrip : public TestEffect, public IZQEffectChFx {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "IZQEffect/1.0")
    Q_INTERFACES(IZQEffect IZQEffectChFx)
public:
    TestChStrip()
        : TestEffect(chStripSize(TEST_CH_VARIANT), kChStripStatePrm, chStripMonoId(), chStripStereoId())
    {
        setProperty("variant", TEST_CH_VARIANT);
    }
    int fxType() override { return 0; }
};

}  // namespace zqtest_fx

#include "TestChStrip.moc"
