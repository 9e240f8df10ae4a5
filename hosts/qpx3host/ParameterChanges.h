// The parameter changes of one block, made by the host: one queue of points
// per parameter. The lists are reused from block to block.
#pragma once

#include "sdk/component/interfaces/iparameterchanges.h"

#include <utility>
#include <vector>

namespace qpx3host {

using namespace Ostrel;

class ParamValueQueue : public Qpx::IParamValueQueue {
public:
    explicit ParamValueQueue(Qpx::ParamID id) : id(id) {}

    Qpx::ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return int32(points.size()); }
    ResultCode getPoint(int32 index, int32& sampleOffset, Qpx::ParamValue& value) override;
    // Keeps the points in offset order; a point at an offset already held
    // replaces that point's value.
    ResultCode addPoint(int32 sampleOffset, Qpx::ParamValue value, int32& index) override;

    void reset(Qpx::ParamID newId);

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

private:
    virtual ~ParamValueQueue() = default;

    int32 refCount = 1;
    Qpx::ParamID id;
    std::vector<std::pair<int32, Qpx::ParamValue>> points;
};

class ParameterChanges : public Qpx::IParameterChanges {
public:
    ParameterChanges() = default;

    int32 getParameterCount() override { return used; }
    Qpx::IParamValueQueue* getParameterData(int32 index) override;
    Qpx::IParamValueQueue* addParameterData(const Qpx::ParamID& id, int32& index) override;

    // Empties the list for the next block.
    void clear() { used = 0; }
    // The last value of each parameter, in queue order.
    std::vector<std::pair<Qpx::ParamID, Qpx::ParamValue>> lastValues();

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

private:
    virtual ~ParameterChanges();

    int32 refCount = 1;
    std::vector<ParamValueQueue*> queues;  // one reference each; the first used are in use
    int32 used = 0;
};

} // namespace qpx3host
