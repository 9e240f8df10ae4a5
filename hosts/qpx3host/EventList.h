// The note events of one block, made by the host.
#pragma once

#include "sdk/component/interfaces/ievents.h"

#include <vector>

namespace qpx3host {

using namespace Ostrel;

// The private destructor keeps lists off the stack and out of direct deletion; a new list starts
// with one reference, which belongs to whoever made it.
class EventList : public Qpx::IEventList {
public:
    EventList() = default;

    int32 getEventCount() override { return int32(events.size()); }
    ResultCode getEvent(int32 index, Qpx::Event& e) override;
    ResultCode addEvent(Qpx::Event& e) override;

    // Drops the events but not the references to the list.
    void clear() { events.clear(); }

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

private:
    virtual ~EventList() = default;

    int32 refCount = 1;
    std::vector<Qpx::Event> events;
};

} // namespace qpx3host
