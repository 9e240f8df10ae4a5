/*
 * Keeps a queued command independent of the caller's buffer by copying what its kind needs.
 */
#include "CommandData.h"

#include <cstring>

CommandData::CommandData(IModelService::XJ_COMMAND cmd, const void* data, int size) : cmd_(cmd), size_(size)
{
    if (!data)
        return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    switch (cmd) {
    case IModelService::XJ_SCENE_DUMP:
    case IModelService::XJ_MORPH_DUMP:
    case IModelService::XJ_SEND_VERSION:
        if (size > 0)
            payload_.assign(bytes, bytes + size);
        break;
    case IModelService::XJ_SET_PRM:
    case IModelService::XJ_REQUEST_PRM:
    case IModelService::XJ_FX_ASSIGN:
    case IModelService::XJ_FX_RESET:
        // Copies a whole record whatever size says, so data must point to a full PRM_INFO.
        payload_.assign(bytes, bytes + sizeof(IModelService::PRM_INFO));
        break;
    default:
        break;
    }
}

const IModelService::PRM_INFO* CommandData::prmInfo() const
{
    if (cmd_ != IModelService::XJ_SET_PRM || payload_.empty())
        return nullptr;
    return reinterpret_cast<const IModelService::PRM_INFO*>(payload_.data());
}

// Overwrites the record in place, so the command keeps its position in the queue. Without a new
// record or a stored one nothing changes.
void CommandData::replacePrmInfo(const IModelService::PRM_INFO* info)
{
    if (!info || !prmInfo())
        return;
    std::memcpy(payload_.data(), info, sizeof *info);
}
