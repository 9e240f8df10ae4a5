/*
 * Takes the edit calls a controller makes on its host and stores them for the host to read back.
 * Every call goes through record() into one log, while performed values also queue in pending
 * until takePendingEdits() collects them. The log, the queue and the dirty flag share one mutex,
 * so the recording and reading sides may be on different threads.
 */
#include "ComponentHandler.h"

namespace qpx3host {

ResultCode ComponentHandler::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<Qpx::IComponentHandler>(_iid, obj, this))
        return resultOk;
    if (offersHandler2 && queryInterfaceAs<Qpx::IComponentHandler2>(_iid, obj, this))
        return resultOk;
    // Both bases derive from FUnknown, so the cast must name one of them. Using the same one each
    // time gives the object a single identity pointer.
    if (FUID(_iid) == FUnknown::iid) {
        addRef();
        *obj = static_cast<Qpx::IComponentHandler*>(this);
        return resultOk;
    }
    *obj = nullptr;
    return noInterface;
}

uint32 ComponentHandler::addRef()
{
    return uint32(FUnknown::atomicAdd(refCount, 1));
}

uint32 ComponentHandler::release()
{
    // The result is used as the count after the subtraction, so zero means the last reference has
    // gone.
    int32 left = FUnknown::atomicAdd(refCount, -1);
    if (left == 0) {
        delete this;
        return 0;
    }
    return uint32(left);
}

void ComponentHandler::record(Call call)
{
    std::lock_guard<std::mutex> guard(lock);
    log.push_back(std::move(call));
}

ResultCode ComponentHandler::beginEdit(Qpx::ParamID id)
{
    record({Call::kBegin, id, 0, {}});
    return resultOk;
}

ResultCode ComponentHandler::performEdit(Qpx::ParamID id, Qpx::ParamValue valueNormalized)
{
    record({Call::kPerform, id, valueNormalized, {}});
    // Taken only after record() has returned: the mutex is not recursive, and record() locks it
    // too.
    std::lock_guard<std::mutex> guard(lock);
    pending.push_back({id, valueNormalized});
    dirty = true;
    return resultOk;
}

ResultCode ComponentHandler::endEdit(Qpx::ParamID id)
{
    record({Call::kEnd, id, 0, {}});
    return resultOk;
}

ResultCode ComponentHandler::restartComponent(int32 flags)
{
    record({Call::kRestart, 0, double(flags), {}});
    return resultOk;
}

ResultCode ComponentHandler::setDirty(bool state)
{
    record({Call::kDirty, 0, state ? 1.0 : 0.0, {}});
    // A false state also clears the flag that performEdit() raised.
    std::lock_guard<std::mutex> guard(lock);
    dirty = state;
    return resultOk;
}

ResultCode ComponentHandler::requestOpenEditor(const char8* name)
{
    record({Call::kOpenEditor, 0, 0, name ? name : ""});
    return resultOk;
}

ResultCode ComponentHandler::startGroupEdit()
{
    record({Call::kStartGroup, 0, 0, {}});
    return resultOk;
}

ResultCode ComponentHandler::finishGroupEdit()
{
    record({Call::kFinishGroup, 0, 0, {}});
    return resultOk;
}

std::vector<ComponentHandler::Call> ComponentHandler::calls() const
{
    std::lock_guard<std::mutex> guard(lock);
    return log;
}

void ComponentHandler::clearCalls()
{
    std::lock_guard<std::mutex> guard(lock);
    log.clear();
}

std::vector<ComponentHandler::Edit> ComponentHandler::takePendingEdits()
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<Edit> out;
    // Swapping under the lock empties the queue as it is read, so no edit is handed out twice.
    out.swap(pending);
    return out;
}

bool ComponentHandler::isDirty() const
{
    std::lock_guard<std::mutex> guard(lock);
    return dirty;
}

} // namespace qpx3host
