/*
 * Collects parameter changes as one queue per parameter, with the points of each queue sorted by
 * sample offset, and carries them through a ring of single changes. ParameterChanges keeps a pool
 * of queues: the first usedQueueCount are live and the rest are spares, so refilling a cleared
 * list allocates no queue until the pool runs out. ParameterChangeTransfer copies a list into its
 * ring with transferChangesFrom and empties the ring into a list with transferChangesTo.
 */
#include "ParameterChanges.h"

#include <cstddef>

using std::size_t;

namespace Ostrel {
namespace Qpx {

ParameterValueQueue::ParameterValueQueue(ParamID id) : paramId(id)
{
    // Room for five points up front, and clear keeps that room, so a reused queue seldom has to
    // allocate.
    points.reserve(5);
}

ResultCode ParameterValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= int32(points.size()))
        return resultFalse;
    sampleOffset = points[size_t(index)].sampleOffset;
    value = points[size_t(index)].value;
    return resultOk;
}

ResultCode ParameterValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    // Finds the first place that keeps the offsets ascending. With points at 0 and 10, adding 5
    // stops at i=1 and inserts there, moving the old point 1 to 2, so indices handed out earlier
    // may no longer fit.
    size_t i = 0;
    for (; i < points.size(); ++i) {
        if (points[i].sampleOffset == sampleOffset) {
            points[i].value = value;
            index = int32(i);
            return resultOk;
        }
        if (points[i].sampleOffset > sampleOffset)
            break;
    }
    points.insert(points.begin() + long(i), Point{value, sampleOffset});
    index = int32(i);
    return resultOk;
}

ResultCode ParameterValueQueue::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IParamValueQueue>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

ParameterChanges::ParameterChanges(int32 maxParameters)
{
    setMaxParameters(maxParameters);
}

ParameterChanges::~ParameterChanges()
{
    setMaxParameters(0);
}

void ParameterChanges::setMaxParameters(int32 n)
{
    if (n < 0)
        return;
    // The id is a filler; addParameterData sets the real one when it puts the spare to use.
    while (int32(queues.size()) < n)
        queues.push_back(new ParameterValueQueue(0xFFFFFFFFu));
    while (int32(queues.size()) > n) {
        queues.back()->release();
        queues.pop_back();
    }
    // Shrinking can remove live queues too. Without this clamp getParameterData would index past
    // the end of the pool.
    if (usedQueueCount > n)
        usedQueueCount = n;
}

IParamValueQueue* ParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= usedQueueCount)
        return nullptr;
    return queues[size_t(index)];
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    for (int32 i = 0; i < usedQueueCount; ++i) {
        if (queues[size_t(i)]->getParameterId() == id) {
            index = i;
            return queues[size_t(i)];
        }
    }
    ParameterValueQueue* queue;
    if (usedQueueCount < int32(queues.size())) {
        queue = queues[size_t(usedQueueCount)];
        // A spare still carries the id and points of its last use, so both are reset before it
        // goes live.
        queue->setParamID(id);
        queue->clear();
    } else {
        queue = new ParameterValueQueue(id);
        queues.push_back(queue);
    }
    index = usedQueueCount++;
    return queue;
}

ResultCode ParameterChanges::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IParameterChanges>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

ParameterChangeTransfer::ParameterChangeTransfer(int32 maxParameters)
{
    setMaxParameters(maxParameters);
}

ParameterChangeTransfer::~ParameterChangeTransfer()
{
    setMaxParameters(0);
}

void ParameterChangeTransfer::setMaxParameters(int32 n)
{
    // One slot stays empty to tell a full ring from an empty one, so n=4 gives 8 slots and room
    // for 7 changes. Setting the same size again keeps pending changes; a new size drops them.
    const int32 newSize = n > 0 ? 2 * n : 0;
    if (newSize == size)
        return;
    delete[] changes;
    changes = newSize > 0 ? new Change[size_t(newSize)] : nullptr;
    size = newSize;
    readIndex = writeIndex = 0;
}

void ParameterChangeTransfer::addChange(ParamID id, ParamValue value, int32 sampleOffset)
{
    if (!changes)
        return;
    changes[writeIndex] = Change{id, value, sampleOffset};
    const int32 next = (writeIndex + 1) % size;
    // When the ring is full writeIndex stays put. Moving it onto readIndex would make the ring
    // look empty and lose everything queued.
    if (next != readIndex)
        writeIndex = next;
}

bool ParameterChangeTransfer::getNextChange(ParamID& id, ParamValue& value, int32& sampleOffset)
{
    if (!changes || readIndex == writeIndex)
        return false;
    const Change& c = changes[readIndex];
    id = c.id;
    value = c.value;
    sampleOffset = c.sampleOffset;
    readIndex = (readIndex + 1) % size;
    return true;
}

void ParameterChangeTransfer::transferChangesTo(ParameterChanges& list)
{
    ParamID id;
    ParamValue value;
    int32 offset;
    // Changes with the same id and offset merge in addPoint, and the one added to the ring last
    // wins.
    while (getNextChange(id, value, offset)) {
        int32 index = 0;
        if (IParamValueQueue* queue = list.addParameterData(id, index))
            queue->addPoint(offset, value, index);
    }
}

// The list is only read, so the caller must clear it before the next block. Changes enter the ring
// parameter by parameter, not in order of offset across parameters.
void ParameterChangeTransfer::transferChangesFrom(ParameterChanges& list)
{
    for (int32 i = 0; i < list.getParameterCount(); ++i) {
        IParamValueQueue* queue = list.getParameterData(i);
        for (int32 p = 0; p < queue->getPointCount(); ++p) {
            int32 offset = 0;
            ParamValue value = 0;
            if (queue->getPoint(p, offset, value) == resultOk)
                addChange(queue->getParameterId(), value, offset);
        }
    }
}

} // namespace Qpx
} // namespace Ostrel
