/*
 * Builds parameters and keeps them in an array that is made on first use. The addParameter forms
 * chain: the title form fills a record, the record form makes the object, and the pointer form
 * appends it. Lookups, the count and removal also work before the array exists.
 */
#include "sdk/component/parametercontainer.h"

namespace Ostrel {
namespace Qpx {

ParameterContainer::~ParameterContainer()
{
    delete params;
}

void ParameterContainer::init(int32 initialCapacity, int32 growthStep)
{
    if (!params)
        params = new TArray<IPtr<Parameter>>(initialCapacity, growthStep);
}

bool ParameterContainer::addParameter(Parameter* p)
{
    // Has an effect only while there is no array, so sizes chosen by an earlier init call stay in
    // force.
    init(10, 100);
    return params->add(IPtr<Parameter>(p, false));
}

Parameter* ParameterContainer::addParameter(const ParameterInfo& info)
{
    init(10, 100);
    auto* p = new Parameter(info);
    // After a failed append the reference is already given up, so p must be neither used nor
    // deleted here.
    if (!addParameter(p))
        return nullptr;
    return p;
}

Parameter* ParameterContainer::addParameter(const char16* title, const char16* units, int32 stepCount,
                                            ParamValue defaultNormalizedValue, int32 flags, int32 tag,
                                            int32 unitId)
{
    if (!title)
        return nullptr;
    ParameterInfo info{};
    copyString128(info.title, title);
    if (units)
        copyString128(info.units, units);
    info.stepCount = stepCount;
    info.defaultNormalizedValue = defaultNormalizedValue;
    info.flags = flags;
    info.unitId = unitId;
    // The count is read before the append: with three parameters present, a tag of -1 gives id 3.
    info.id = tag >= 0 ? ParamID(tag) : ParamID(getParameterCount());
    return addParameter(info);
}

Parameter* ParameterContainer::getParameter(ParamID id) const
{
    if (!params)
        return nullptr;
    for (int32 i = 0; i < params->total(); ++i) {
        Parameter* p = params->at(i);
        if (p && p->getInfo().id == id)
            return p;
    }
    return nullptr;
}

Parameter* ParameterContainer::getParameterByIndex(int32 index) const
{
    return params ? params->at(index).get() : nullptr;
}

void ParameterContainer::removeAll()
{
    if (params)
        params->removeAll();
}

} // namespace Qpx
} // namespace Ostrel
