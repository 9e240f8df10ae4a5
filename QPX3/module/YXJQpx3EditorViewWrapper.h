// The editor view of the device-linked controller: the host's parameter
// lookup finds only parameters that live in the interface.
//
// Threads: host main thread only.
#pragma once

#include "module/YQpx3EditorViewWrapper.h"

class YXJQpx3EditorViewWrapper : public YQpx3EditorViewWrapper {
public:
    using YQpx3EditorViewWrapper::YQpx3EditorViewWrapper;

    Ostrel::ResultCode findParameter(Ostrel::int32 x, Ostrel::int32 y, Ostrel::Qpx::ParamID& id) override;
};
