// The fader-link rule of the mix-bus send levels: before the user changes
// one of them, the channel's fader link is switched on when it is off.
#pragma once

class AbstractController;

namespace NS_FaderLink {

// [main thread] For a control bound to a send level (parameter 16 to 19):
// reads ChFaderLinkOnf of its channel and, when that reads 0, sets it to 1
// with send. Nothing for other parameters, unbound controls, or when the
// link cannot be read.
void apply(const AbstractController& control);

}  // namespace NS_FaderLink
