// A message made by the host for a plug-in: an id and an attribute list.
#pragma once

#include "sdk/component/interfaces/imessage.h"

#include <atomic>
#include <string>

namespace qpx3host {

using namespace Ostrel;

class HostMessage : public Qpx::IMessage {
public:
    HostMessage();

    // Null until an id is set.
    const char8* getMessageID() override;
    void setMessageID(const char8* id) override;
    Qpx::IAttributeList* getAttributes() override;

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    // Messages alive in the process.
    static int32 liveCount() { return live; }

private:
    virtual ~HostMessage();

    int32 refCount = 1;
    bool hasId = false;
    std::string id;
    Qpx::IAttributeList* attributes;

    static std::atomic<int32> live;
};

} // namespace qpx3host
