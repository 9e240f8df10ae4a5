// MemAPI: data images in and out (scene, all data, morph table, custom
// pane) and morph points from a parameter list.
#include "MemAPIImpl.h"

#include "ComGuard.h"
#include "CsmdFile.h"
#include "FileItemList.h"

#include <cstdlib>
#include <cstring>

namespace {

// The "CurrentScene" list without the master mix-bus levels and the first
// master balance (items 48-52). Built once, without allocating.
const T_FILE_ITEM* reducedSceneList()
{
    struct List {
        T_FILE_ITEM rows[256];
        List()
        {
            size_t n = 0;
            // The bound leaves room for the end row: at n = 255 the copying stops and rows[255]
            // takes the end mark.
            for (const T_FILE_ITEM* row = fileItemMemoryTbl_CurrentScene; n + 1 < 256; ++row) {
                if (row->kind == kFileItemEnd)
                    break;
                // Only a single-item row can be left out; a row of another kind is copied even if
                // its uid lies between the two bounds.
                const bool left = row->kind == kFileItemOne && row->uid >= MasterMixBus1Level &&
                                  row->uid <= MasterMixBus1Bal;
                if (!left)
                    rows[n++] = *row;
            }
            rows[n] = T_FILE_ITEM{kFileItemEnd, 0};
        }
    };
    // Constructed on the first call, which the language makes safe between threads, so the
    // returned pointer stays valid for later callers.
    static const List list;
    return list.rows;
}

}  // namespace

// Works in two passes, asking for the converted size and then filling a buffer of that size. Both
// passes must get the same version, list and channel arguments, or the size no longer fits the
// data. current_ is used unchecked, so the caller tests it first.
HRESULT MemAPI::makeImage(const T_FILE_ITEM* list, const char* dataName, uint8_t** data, uint32_t* size)
{
    CsmdFile file(current_->core());
    uint32_t n = 0;
    if (smd_Failed(file.GetCnvFileDataSize(&n, SMD_DATA_VERSION, list, SMD_ALL_CH)))
        return E_FAIL;
    // malloc(0) may return null, which would look like lack of memory, so an empty image still
    // gets one byte while its reported size stays 0.
    auto* buffer = static_cast<uint8_t*>(std::malloc(n ? n : 1));
    if (!buffer) {
        *data = nullptr;
        *size = 0;
        return E_OUTOFMEMORY;
    }
    std::memset(buffer, 0, n);
    if (smd_Failed(file.GetCnvFileData(buffer, n, dataName, 0, SMD_DATA_VERSION, list, SMD_ALL_CH))) {
        // The buffer has not been handed over yet, so it is freed here and the caller gets null
        // with size 0.
        std::free(buffer);
        *data = nullptr;
        *size = 0;
        return E_FAIL;
    }
    *data = buffer;
    *size = n;
    return S_OK;
}

HRESULT MemAPI::getImage(const T_FILE_ITEM* list, const char* dataName, uint8_t** data, uint32_t* size)
{
    return comGuard([&]() -> HRESULT {
        MyLocker g(&lock_);
        // The memories exist only after Create. This test comes before the pointer test, so a call
        // made too early gives E_FAIL whatever was passed.
        if (!current_)
            return E_FAIL;
        if (!data || !size)
            return E_POINTER;
        return makeImage(list, dataName, data, size);
    });
}

HRESULT MemAPI::GetSceneData(uint8_t** data, uint32_t* size, bool reduced)
{
    return getImage(reduced ? reducedSceneList() : fileItemMemoryTbl_CurrentScene, kDataNameCurrentScene, data,
                    size);
}

HRESULT MemAPI::GetMorphData(uint8_t** data, uint32_t* size)
{
    return getImage(morphfileItemMemoryTbl, kDataNameMorphingTable, data, size);
}

// The type is ignored: one list serves them all. The image carries the current-scene name, the
// same one SetSceneData recalls under.
HRESULT MemAPI::GetCustomSceneData(uint8_t** data, uint32_t* size, CUSTOM_SCENE_TYPE /*type*/)
{
    return getImage(fileItemMemoryTbl_CustomPane, kDataNameCurrentScene, data, size);
}

HRESULT MemAPI::recallImage(const uint8_t* data, uint32_t size, const char* dataName, bool answer)
{
    CsmdFile file(current_->core());
    const int32_t r = file.RecallFileData(data, size, dataName, SMD_MODE_ALL, SMD_ALL_CH, 0);
    // Also after a refused image, which may have stored part of itself.
    if (answer) {
        // Must come before collectChanges, so that observers hear the final values and not the
        // older ones the dump holds.
        reapplySentWrites();
        if (ModelLink* l = link())
            l->deviceDumpLanded();
    }
    const bool changed = collectChanges();
    // The link is told a second time once the observers have run; the first call came before any
    // of them.
    if (answer)
        if (ModelLink* l = link())
            l->deviceDumpApplied();
    if (smd_Failed(r)) {
        // A malformed image may have stored some values before it was
        // refused: observers have been told, and they are unsaved changes.
        markDirtyIf(changed);
        return E_FAIL;
    }
    dirty_ = false;
    return S_OK;
}

HRESULT MemAPI::setImage(const uint8_t* data, uint32_t size, const char* dataName, SEND mode, bool answer)
{
    return comGuard([&]() -> HRESULT {
        MyLocker g(&lock_);
        if (!current_)
            return E_FAIL;
        if (!data)
            return E_POINTER;
        if (mode != SEND_NONE) {
            if (ModelLink* l = link()) {
                // The scene goes out before the store command, so that the store follows the data
                // it is meant for.
                l->SendCommand(IModelService::XJ_SCENE_DUMP, data, size);
                if (mode == SEND_STORE)
                    l->SendCommand(IModelService::XJ_STORE, nullptr, 0);
                // A dump asked for earlier does not hold this scene yet and would undo it here on
                // landing, so a copy is kept to be recalled over that dump.
                noteSentImage(data, size, dataName);
            }
        }
        return recallImage(data, size, dataName, answer);
    });
}

HRESULT MemAPI::SetSceneData(const uint8_t* data, uint32_t size, SEND mode)
{
    return setImage(data, size, kDataNameCurrentScene, mode, false);
}

// An all-data image: recalled, never sent.
HRESULT MemAPI::SetAllData(const uint8_t* data, uint32_t size)
{
    return setImage(data, size, kDataNameAll, SEND_NONE, false);
}

// SEND_NONE keeps the dump from going back to the device it came from, and the final true has the
// writes sent meanwhile put over it.
HRESULT MemAPI::recallDeviceDump(const uint8_t* data, uint32_t size, bool all)
{
    return setImage(data, size, all ? kDataNameAll : kDataNameCurrentScene, SEND_NONE, true);
}

HRESULT MemAPI::SetMorphData(const uint8_t*, uint32_t, bool) { return E_NOTIMPL; }

// Stores the records, sends the whole morph table made from the result, then may write the strip's
// morph value again. The list must close with an SMD_PRMINFO_END record, whose value decides on
// that last step.
HRESULT MemAPI::SetMorphData(const T_SMD_PRMINFO* list)
{
    return comGuard([&]() -> HRESULT {
        MyLocker g(&lock_);
        if (!current_)
            return E_FAIL;
        if (!list)
            return E_POINTER;
        CsmdFile file(current_->core());
        if (smd_Failed(file.SetItemCollectedData(SMD_MODE_ALL, list, 0))) {
            // The records that could be stored are: tell the observers.
            markDirtyIf(collectChanges());
            return E_FAIL;
        }
        uint8_t* image = nullptr;
        uint32_t size = 0;
        if (makeImage(morphfileItemMemoryTbl, kDataNameMorphingTable, &image, &size) != S_OK) {
            markDirtyIf(collectChanges());
            return E_FAIL;
        }
        if (ModelLink* l = link()) {
            l->SendCommand(IModelService::XJ_MORPH_DUMP, image, size);
            noteSentImage(image, size, kDataNameMorphingTable);
        }
        // noteSentImage has taken its own copy of the bytes, so the image can go now.
        std::free(image);

        const T_SMD_PRMINFO* end = list;
        while (end->prmId != SMD_PRMINFO_END)
            ++end;
        uint32_t morph = 0;
        // Three records for channel 2 and an end record of value 0 put end at list + 3, so the
        // morph value of channel 2 is read and written again. A list holding only the end record
        // has no channel to take and goes to the else branch.
        if (end->value == 0 && end != list &&
            !smd_Failed(current_->read(FxMorphValue, list->channel, 0, &morph))) {
            // Written again with force and send: the strip is worked out from
            // its new morph points here and in the device.
            setPrmLocked(FxMorphValue, list->channel, morph, 0, SMD_FLAG_FORCE, true);
        } else {
            // setPrmLocked collects the changes itself, so only this branch has to do it.
            collectChanges();
        }
        dirty_ = true;
        return S_OK;
    });
}
