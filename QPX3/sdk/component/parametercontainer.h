// The parameters of an edit controller, in the order added. The container
// holds one reference to each.
#pragma once

#include "sdk/base/containers/tarray.h"
#include "sdk/component/parameters.h"

namespace Ostrel {
namespace Qpx {

class ParameterContainer {
public:
    ParameterContainer() = default;
    ~ParameterContainer();
    ParameterContainer(const ParameterContainer&) = delete;
    ParameterContainer& operator=(const ParameterContainer&) = delete;

    // Makes the array when there is none.
    void init(int32 initialCapacity = 10, int32 growthStep = 100);

    // Takes over the caller's reference (also when the append fails).
    bool addParameter(Parameter* p);
    // A plain Parameter of the record; the container holds its only reference.
    Parameter* addParameter(const ParameterInfo& info);
    // Null title: null, nothing added. A negative tag numbers the parameter
    // by its place in the container.
    Parameter* addParameter(const char16* title, const char16* units = nullptr, int32 stepCount = 0,
                            ParamValue defaultNormalizedValue = 0., int32 flags = 0, int32 tag = -1,
                            int32 unitId = 0);

    // The first parameter with that id (no reference added), or null.
    Parameter* getParameter(ParamID id) const;
    Parameter* getParameterByIndex(int32 index) const;
    int32 getParameterCount() const { return params ? params->total() : 0; }
    // Releases every parameter; the array stays.
    void removeAll();

private:
    TArray<IPtr<Parameter>>* params = nullptr;
};

} // namespace Qpx
} // namespace Ostrel
