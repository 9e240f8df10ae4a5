// A build that leaves out its factory: must not compile.
#include "module/EffectBuild.h"

const EffectBuild& TheEffectBuild()
{
    static const EffectBuild build{{"Fx", "Fx|Delay", "1.0.0", 1L, 0L, 0L},
                                   "00000000-0000-0000-0000-000000000001",
                                   "00000000-0000-0000-0000-000000000002",
                                   std::vector<uint16_t>{}};
    return build;
}
