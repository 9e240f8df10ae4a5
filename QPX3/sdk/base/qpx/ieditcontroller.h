// The edit controller of a plug-in, as the host reaches it.
#pragma once

#include "sdk/base/factory/ipluginfactory.h"
#include "sdk/base/qpx/icomponent.h"
#include "sdk/base/streams/ibstream.h"

#include <cstddef>

namespace Ostrel {

class IPlugView;

namespace Qpx {

class IComponentHandler;

typedef uint32 ParamID;
typedef double ParamValue;

struct ParameterInfo {
    // Bits of flags.
    enum ParameterFlags : int32 {
        kCanAutomate = 1,
        kIsReadOnly = 2,
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32 stepCount;  // 0 continuous, n: n + 1 discrete values
    ParamValue defaultNormalizedValue;
    int32 unitId;
    int32 flags;
};
// Checks the binary layout: 4 bytes of id and three texts of 256 put stepCount at 772. The double
// then falls on 776, a multiple of 8, without padding, and 8 + 4 + 4 more bytes give 792.
static_assert(offsetof(ParameterInfo, stepCount) == 772 && offsetof(ParameterInfo, defaultNormalizedValue) == 776 &&
                  sizeof(ParameterInfo) == 792,
              "ParameterInfo layout");

class IEditController : public IPluginBase {
public:
    // Takes the state of the component, not of the controller. When a preset is loaded it is
    // called before setState, with the same chunk the component was given.
    virtual ResultCode setComponentState(IBStream* state) = 0;
    virtual ResultCode setState(IBStream* state) = 0;
    virtual ResultCode getState(IBStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual ResultCode getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    // No length is passed for the text, so the implementation cannot tell how much room the caller
    // has.
    virtual ResultCode getParamStringByValue(ParamID id, ParamValue valueNormalized, char16* string) = 0;
    virtual ResultCode getParamValueByString(ParamID id, char16* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual ResultCode setParamNormalized(ParamID id, ParamValue value) = 0;
    // The handler type is only declared here, which is enough for a pointer.
    virtual ResultCode setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* createView(const char8* name) = 0;

    QPX_INTERFACE_IID(IEditController)
};

} // namespace Qpx
} // namespace Ostrel
