// One queued device command with its own copy of the payload.
#pragma once

#include "ModelService.h"

#include <vector>

class CommandData {
public:
    // Payload: a copy of `size` bytes for 2, 7 and 11; a copy of the
    // PRM_INFO for 0, 10, 14 and 15; nothing for the others or without data.
    CommandData(IModelService::XJ_COMMAND cmd, const void* data, int size);

    IModelService::XJ_COMMAND command() const { return cmd_; }
    const void* payload() const { return payload_.empty() ? nullptr : payload_.data(); }
    int size() const { return size_; }  // the caller's size, unchanged (13: the mode)
    // The record of a command 0, null otherwise.
    const IModelService::PRM_INFO* prmInfo() const;

    // Command 0 only: takes the newer setting's prmId, channel, value, flags.
    void replacePrmInfo(const IModelService::PRM_INFO* info);

private:
    IModelService::XJ_COMMAND cmd_;
    std::vector<unsigned char> payload_;
    int size_;
};
