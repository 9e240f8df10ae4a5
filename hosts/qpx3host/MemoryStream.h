// The host's byte stream in memory: the SDK's.
#pragma once

#include "sdk/base/streams/memorystream.h"

namespace qpx3host {

using namespace Ostrel;
using Qpx::MemoryStream;

} // namespace qpx3host
