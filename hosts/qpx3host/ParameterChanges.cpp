/*
 * Holds the parameter points of one block in queues that outlive the block. ParameterChanges hands
 * out the first used queues; clear() only sets that count to zero, and addParameterData() refills
 * old queues before it allocates new ones. Each queue keeps its points sorted by offset, which
 * lets lastValues() read a parameter's final value from the last point.
 */
#include "ParameterChanges.h"

#include <algorithm>

namespace qpx3host {

ResultCode ParamValueQueue::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<Qpx::IParamValueQueue>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

ResultCode ParamValueQueue::getPoint(int32 index, int32& sampleOffset, Qpx::ParamValue& value)
{
    if (index < 0 || index >= int32(points.size()))
        return resultFalse;
    sampleOffset = points[size_t(index)].first;
    value = points[size_t(index)].second;
    return resultOk;
}

ResultCode ParamValueQueue::addPoint(int32 sampleOffset, Qpx::ParamValue value, int32& index)
{
    // Finds the first point not before sampleOffset. With points at 0 and 64, offset 32 is
    // inserted before 64 and gets index 1, while offset 64 overwrites the value already there.
    auto at = std::lower_bound(points.begin(), points.end(), sampleOffset,
                               [](const std::pair<int32, Qpx::ParamValue>& p, int32 offset) { return p.first < offset; });
    if (at != points.end() && at->first == sampleOffset)
        at->second = value;
    else
        at = points.insert(at, {sampleOffset, value});
    index = int32(at - points.begin());
    return resultOk;
}

void ParamValueQueue::reset(Qpx::ParamID newId)
{
    id = newId;
    points.clear();
}

ParameterChanges::~ParameterChanges()
{
    // Goes over the whole list, including queues past used, because the list owns a reference to
    // each.
    for (ParamValueQueue* q : queues)
        q->release();
}

ResultCode ParameterChanges::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<Qpx::IParameterChanges>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

Qpx::IParamValueQueue* ParameterChanges::getParameterData(int32 index)
{
    return index >= 0 && index < used ? queues[size_t(index)] : nullptr;
}

Qpx::IParamValueQueue* ParameterChanges::addParameterData(const Qpx::ParamID& id, int32& index)
{
    for (int32 i = 0; i < used; ++i) {
        if (queues[size_t(i)]->getParameterId() == id) {
            index = i;
            return queues[size_t(i)];
        }
    }
    // After clear() with three queues held, the next new id reuses queue 0 and used becomes 1; a
    // fourth id allocates.
    if (used == int32(queues.size()))
        queues.push_back(new ParamValueQueue(id));
    else
        queues[size_t(used)]->reset(id);
    index = used++;
    return queues[size_t(index)];
}

std::vector<std::pair<Qpx::ParamID, Qpx::ParamValue>> ParameterChanges::lastValues()
{
    std::vector<std::pair<Qpx::ParamID, Qpx::ParamValue>> out;
    for (int32 i = 0; i < used; ++i) {
        ParamValueQueue* q = queues[size_t(i)];
        int32 offset;
        Qpx::ParamValue value;
        if (q->getPointCount() > 0 && q->getPoint(q->getPointCount() - 1, offset, value) == resultOk)
            out.push_back({q->getParameterId(), value});
    }
    return out;
}

} // namespace qpx3host
