// Parameter changes of one processing block, made by the host: one queue of
// points (sample offset, normalized value) per parameter.
#pragma once

#include "sdk/base/core/funknown.h"
#include "sdk/component/interfaces/ids.h"

namespace Ostrel {
namespace Qpx {

typedef uint32 ParamID;
typedef double ParamValue;

class IParamValueQueue : public FUnknown {
public:
    virtual ParamID getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    virtual ResultCode getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    // Points are kept in sample-offset order; index receives the place.
    virtual ResultCode addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;

    QPX_INTERFACE_IID(IParamValueQueue)
};

class IParameterChanges : public FUnknown {
public:
    virtual int32 getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32 index) = 0;
    // The queue of that parameter (a new one when there is none); index
    // receives its place. Null when no queue can be had.
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;

    QPX_INTERFACE_IID(IParameterChanges)
};

} // namespace Qpx
} // namespace Ostrel
