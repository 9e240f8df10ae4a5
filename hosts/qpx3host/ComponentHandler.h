// The host's side of a controller's edits: every begin, perform and end is
// recorded, and the values performed wait for the processor's next block.
#pragma once

#include "sdk/component/interfaces/icomponenthandler.h"

#include <mutex>
#include <string>
#include <vector>

namespace qpx3host {

using namespace Ostrel;

class ComponentHandler : public Qpx::IComponentHandler, public Qpx::IComponentHandler2 {
public:
    // withHandler2: whether the handler also answers IComponentHandler2.
    explicit ComponentHandler(bool withHandler2 = true) : offersHandler2(withHandler2) {}

    struct Call {
        enum Kind { kBegin, kPerform, kEnd, kRestart, kDirty, kOpenEditor, kStartGroup, kFinishGroup } kind;
        Qpx::ParamID id;
        Qpx::ParamValue value;  // performed value; restart flags; dirty state
        std::string text;       // editor name
    };
    struct Edit {
        Qpx::ParamID id;
        Qpx::ParamValue value;
    };

    ResultCode beginEdit(Qpx::ParamID id) override;
    ResultCode performEdit(Qpx::ParamID id, Qpx::ParamValue valueNormalized) override;
    ResultCode endEdit(Qpx::ParamID id) override;
    ResultCode restartComponent(int32 flags) override;
    ResultCode setDirty(bool state) override;
    ResultCode requestOpenEditor(const char8* name) override;
    ResultCode startGroupEdit() override;
    ResultCode finishGroupEdit() override;

    // The calls so far, in order.
    std::vector<Call> calls() const;
    void clearCalls();
    // The performed values not yet handed to the processor, in order.
    std::vector<Edit> takePendingEdits();
    bool isDirty() const;

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

protected:
    virtual ~ComponentHandler() = default;

private:
    void record(Call call);

    int32 refCount = 1;
    bool offersHandler2;
    mutable std::mutex lock;  // edits may come from an editor thread
    std::vector<Call> log;
    std::vector<Edit> pending;
    bool dirty = false;
};

} // namespace qpx3host
