#include "FaderLink.h"

#include "AbstractController.h"

namespace {

constexpr uint16_t kChFaderLinkOnf = 1;
constexpr uint16_t kChSendMixBus1Level = 16;
constexpr uint16_t kChSendMixBus4Level = 19;

}  // namespace

void NS_FaderLink::apply(const AbstractController& control)
{
    IZQMemAPI* api = control.memApi();
    const uint16_t id = control.prmId();
    if (!api || id < kChSendMixBus1Level || id > kChSendMixBus4Level)
        return;
    uint32_t link = 1;
    if (api->GetPrm(kChFaderLinkOnf, control.channel(), &link, 0) < 0)
        return;
    if (link == 0)
        api->SetPrm(kChFaderLinkOnf, control.channel(), 1, 0, 0, true);
}
