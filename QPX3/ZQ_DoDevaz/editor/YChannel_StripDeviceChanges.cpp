// The channel strip editor's properties: chunk notices and the device
// changes queued from the parameter memory's thread, applied at idle.
#include "YChannel_StripEditor.h"

#include "ZQ_DoDevaz/FBLD.h"
#include "ZQ_DoDevaz/YChannel_StripEffect.h"

#include "ItemTable.h"
#include "ThreadRule.h"

#include <cstring>

// Receives the editor's properties and carries device changes from another thread to the main one.
// SetEditorProperty puts the parameter number into mDeviceChanges under mQueueLock, and Idle later
// calls ApplyDeviceChanges, which empties the queue and acts on it. Other properties must come on
// the main thread.
bool YChannel_StripEditor::SetEditorProperty(long id, const void* data)
{
    if (id != kQRP_EditorProperty_DeviceParameterChange)
        ZQ_EXPECT_MAIN_THREAD();
    switch (id) {
    case kChannelStrip_EditorProperty_BeginGetChunk:
    case kChannelStrip_EditorProperty_EndGetChunk:
    case kChannelStrip_EditorProperty_BeginSetChunk:
        return false;
    case kChannelStrip_EditorProperty_EndSetChunk:
        if (mNameButton)
            mNameButton->WantUpdate(true);
        return true;
    case kQRP_EditorProperty_DeviceParameterChange:
        // May come on the parameter memory's thread: queue only.
        if (!data)
            return false;
        {
            uint16_t parameter = 0;
            std::memcpy(&parameter, data, sizeof parameter);
            std::lock_guard<std::mutex> lock(mQueueLock);
            mDeviceChanges.push_back(parameter);
        }
        return true;
    default:
        return YGuiEditor::SetEditorProperty(id, data);
    }
}

size_t YChannel_StripEditor::PendingDeviceChanges()
{
    // The count is a snapshot: another thread may add to the queue as soon as the lock is
    // released.
    std::lock_guard<std::mutex> lock(mQueueLock);
    return mDeviceChanges.size();
}

void YChannel_StripEditor::ApplyDeviceChanges()
{
    ZQ_EXPECT_MAIN_THREAD();
    // The queue is swapped out so that the slow work below runs without the lock: the notifying
    // thread need not wait for it, and a change arriving meanwhile is kept for the next tick.
    std::vector<uint16_t> changes;
    {
        std::lock_guard<std::mutex> lock(mQueueLock);
        changes.swap(mDeviceChanges);
    }
    for (uint16_t id : changes) {
        // Other parameters are taken off the queue without effect.
        if (id == MorphSystemName) {
            ChangeSelectFBLData();
            Repaint();
        }
    }
}
