// The hardware-setup window's page tags: the tab a pane's page button opens,
// the page a project's hardware setup remembers, the window's page values.
#pragma once

#include "sdk/base/core/ftypes.h"

namespace Ostrel {

constexpr int32 kPageSelectTag = 2000;  // the selected page's index
constexpr int32 kFirstPageTag = 2001;   // one on/off value per page from here
constexpr int32 kPageCount = 5;

} // namespace Ostrel
