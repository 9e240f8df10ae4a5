/*
 * Moves data images and parameter lists between callers and a store. Sizing and writing hand the
 * codec a reader that fetches values from the store; recalling first locates the image and then
 * stores the values the codec delivers. Each method checks the store before use and holds its lock
 * for the whole pass, so an image is read or written as one unit. Writes gather their changes in a
 * local collection that is handed to the store once at the end.
 */
#include "CsmdFile.h"

#include "SmdDefs.h"

namespace {

// Holds the store's memory-access lock for a scope.
class CoreLock {
public:
    // Copying is disabled so that each Lock() is matched by exactly one Unlock(), also on an early
    // return.
    explicit CoreLock(CsmdCore& core) : core_(core) { core_.Lock(); }
    ~CoreLock() { core_.Unlock(); }
    CoreLock(const CoreLock&) = delete;
    CoreLock& operator=(const CoreLock&) = delete;

private:
    CsmdCore& core_;
};

smd::ValueReader readerOf(CsmdCore& core) {
    // The reader keeps a reference to the store and takes no lock itself, so it must be used
    // within the caller's CoreLock. A failed read returns false, which makes the codec leave the
    // value out.
    return [&core](uint16_t uid, uint16_t channel, uint16_t element, uint32_t& value) {
        return !smd_Failed(core.ReadValue(uid, channel, element, &value));
    };
}

}  // namespace

int32_t CsmdFile::GetCnvFileDataSize(uint32_t* size, uint32_t version, const T_FILE_ITEM* list,
                                     uint16_t channel) {
    if (size == nullptr || core_ == nullptr || !core_->IsValid()) {
        return SMD_ERR_ITEM;
    }
    CoreLock lock(*core_);
    return smd::imageSize(list, version, channel, readerOf(*core_), *size);
}

int32_t CsmdFile::GetCnvFileData(uint8_t* buffer, uint32_t capacity, const char* dataName, uint32_t userWord,
                                 uint32_t version, const T_FILE_ITEM* list, uint16_t channel) {
    if (core_ == nullptr || !core_->IsValid()) {
        return SMD_ERR_ITEM;
    }
    CoreLock lock(*core_);
    return smd::writeImage(buffer, capacity, dataName, userWord, version, list, channel, readerOf(*core_));
}

int32_t CsmdFile::RecallFileData(const uint8_t* image, uint32_t size, const char* dataName, uint16_t mode,
                                 uint16_t channel, uint32_t except) {
    if (core_ == nullptr || !core_->IsValid()) {
        return SMD_ERR_ITEM;
    }
    smd::ImageLayout layout;
    // Locating touches the image alone, so an unknown name or a cut directory is refused before
    // the lock is taken.
    const int32_t found = smd::locateImage(image, size, dataName, layout);
    if (found != smd::kImageOk) {
        return found;
    }
    CoreLock lock(*core_);
    T_SMD_COLLECT collect;
    const int32_t result =
        smd::readImage(layout, channel, [&](uint16_t uid, uint16_t ch, uint16_t element, uint32_t value) {
            // A value the memory cannot take (no such channel) is passed over.
            core_->SetItemDataForFile(mode, element, &value, uid, ch, except, collect);
        });
    // Runs even when readImage failed, because the values stored before the failure are in the
    // collection too.
    core_->AddCollected(mode, collect);
    return result;
}

int32_t CsmdFile::SetItemCollectedData(uint16_t mode, const T_SMD_PRMINFO* list, uint32_t except) {
    if (list == nullptr || core_ == nullptr || !core_->IsValid()) {
        return SMD_ERR_ITEM;
    }
    CoreLock lock(*core_);
    T_SMD_COLLECT collect;
    int32_t result = SMD_OK;
    // The end mark is tested before the range check, which would otherwise skip it and run past
    // the list.
    for (const T_SMD_PRMINFO* p = list; p->prmId != SMD_PRMINFO_END; ++p) {
        if (p->prmId > SMD_ITEM_MAX) {
            continue;
        }
        uint32_t value = p->value;
        // The lock is already held here, hence the variant without one. Results are combined with
        // OR, so a failing record does not stop those after it.
        result |= core_->SetItemDataWithNoLock(SMD_FLAG_CLIP, mode, p->index, &value, p->prmId, p->channel,
                                               except, collect);
    }
    core_->AddCollected(mode, collect);
    return result;
}
