// The plug-in standard's parameter changes as the extension hands them to a
// hosted processor: a list of per-parameter queues of points, and a ring of
// single changes that can feed or drain such a list. No locking here: the
// caller serialises (the pane holds its "parameterChangesLock").
#pragma once

#include "sdk/component/interfaces/iparameterchanges.h"

#include <vector>

namespace Ostrel {
namespace Qpx {

class ParameterValueQueue : public IParamValueQueue {
public:
    explicit ParameterValueQueue(ParamID id);

    ParamID getParameterId() override { return paramId; }
    int32 getPointCount() override { return int32(points.size()); }
    ResultCode getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
    // A point at an existing offset replaces that point's value.
    ResultCode addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

    void setParamID(ParamID id) { paramId = id; }
    void clear() { points.clear(); }

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

protected:
    virtual ~ParameterValueQueue() = default;

private:
    struct Point {
        ParamValue value;
        int32 sampleOffset;
    };
    int32 refCount = 1;
    ParamID paramId;
    std::vector<Point> points;
};

class ParameterChanges : public IParameterChanges {
public:
    explicit ParameterChanges(int32 maxParameters = 0);

    int32 getParameterCount() override { return usedQueueCount; }
    IParamValueQueue* getParameterData(int32 index) override;
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override;

    // Grows or shrinks the queues kept (spares included) to n.
    void setMaxParameters(int32 n);
    // No queue in use; the queues stay for reuse.
    void clearQueue() { usedQueueCount = 0; }
    int32 countQueues() const { return int32(queues.size()); }

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

protected:
    virtual ~ParameterChanges();

private:
    int32 refCount = 1;
    std::vector<ParameterValueQueue*> queues;
    int32 usedQueueCount = 0;
};

// A fixed ring of single changes. When full, further additions overwrite
// the newest slot until a read frees a place.
class ParameterChangeTransfer {
public:
    explicit ParameterChangeTransfer(int32 maxParameters = 0);
    ~ParameterChangeTransfer();
    ParameterChangeTransfer(const ParameterChangeTransfer&) = delete;
    ParameterChangeTransfer& operator=(const ParameterChangeTransfer&) = delete;

    void setMaxParameters(int32 n);  // capacity 2n
    void addChange(ParamID id, ParamValue value, int32 sampleOffset);
    bool getNextChange(ParamID& id, ParamValue& value, int32& sampleOffset);
    void transferChangesTo(ParameterChanges& changes);
    void transferChangesFrom(ParameterChanges& changes);
    int32 capacity() const { return size; }

private:
    struct Change {
        ParamID id;
        ParamValue value;
        int32 sampleOffset;
    };
    int32 size = 0;
    Change* changes = nullptr;
    int32 readIndex = 0;
    int32 writeIndex = 0;
};

} // namespace Qpx
} // namespace Ostrel
