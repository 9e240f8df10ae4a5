// Ids of the host-side interfaces that the standard's id table does not
// list: hosts hand these objects over as plain pointers, so the ids only
// serve queryInterface within one process.
#pragma once

#include "sdk/base/core/interfaceids.h"

namespace Ostrel {
namespace Qpx {
DECLARE_CLASS_IID(IComponentHandler, 0xEFE89FFF, 0xA6844F70, 0xBAF4B8FB, 0x10FBD8D4)
DECLARE_CLASS_IID(IAttributeList, 0x17CCF876, 0x3D86449C, 0xBF9FB261, 0x83AB8974)
DECLARE_CLASS_IID(IParameterChanges, 0x670B5E3D, 0x729344F6, 0xACB47AFE, 0x49245D78)
DECLARE_CLASS_IID(IParamValueQueue, 0x3D482570, 0xD4E94710, 0xB1B8B506, 0x2A99FECA)
DECLARE_CLASS_IID(IEventList, 0x48A0BEDF, 0xF1E14458, 0x914FBC2B, 0xED949A7D)
} // namespace Qpx
} // namespace Ostrel
