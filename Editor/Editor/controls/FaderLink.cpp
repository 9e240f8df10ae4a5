/*
 * Reads the link before writing it, so a send level moved on a channel that is already linked
 * causes no further SetPrm call.
 */
#include "FaderLink.h"

#include "AbstractController.h"
#include "ItemIds.h"

void NS_FaderLink::apply(const AbstractController& control)
{
    IZQMemAPI* api = control.memApi();
    const uint16_t id = control.prmId();
    if (!api || id < ChSendMixBus1Level || id > ChSendMixBus4Level)
        return;
    uint32_t link = 1;
    if (api->GetPrm(ChFaderLinkOnf, control.channel(), &link, 0) < 0)
        return;
    if (link == 0)
        api->SetPrm(ChFaderLinkOnf, control.channel(), 1, 0, 0, true);
}
