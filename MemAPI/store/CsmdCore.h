// Access to one memory image: validated reads and writes, change marks and
// changed-block accumulators, the channel link and the relation rules.
#pragma once

#include "CsmdModel.h"
#include "ItemTable.h"
#include "Relation.h"
#include "SmdDefs.h"

#include <cstddef>
#include <cstdint>

class CsmdCore {
public:
    // The image must be smd_GetMixerSize() bytes; a null or short image
    // leaves the core inert (every access answers 0x80000007).
    CsmdCore(const void* mixerTemplate, void* image, uint32_t size, uint32_t key);
    CsmdCore(const CsmdCore&) = delete;
    CsmdCore& operator=(const CsmdCore&) = delete;

    bool IsValid() const { return mixer_ != nullptr; }
    T_MIXER* Mixer() const { return mixer_; }
    uint32_t GetImageSize() const { return size_; }
    CsmdModel& Model() { return model_; }

    // [any thread] The memory-access lock (recursive).
    void Lock() { model_.Platform().Lock(key_); }
    void Unlock() { model_.Platform().Unlock(key_); }

    // [any thread] Selector 1 width, 2 kind, 3 max, 4 min, 5 def, 6 element
    // count; 7 the value of (channel, element index), under the lock.
    int32_t GetItemData(uint16_t what, uint16_t index, uint32_t* out, uint16_t item, uint16_t channel);

    // [any thread, takes the lock] Writes one value; channel 65535 writes
    // every member. *value returns the value stored (clipped or made
    // absolute). The result ORs the results of every write made.
    int32_t SetItemData(uint16_t flags, uint16_t mode, uint16_t index, uint32_t* value, uint16_t item,
                        uint16_t channel);

    // [lock held] As SetItemData without lock and without updating the
    // accumulators: the bits are added to `collect` for the caller's
    // AddCollected. Propagates only through the channel link, with the given
    // flags. Channel 65535 is refused.
    int32_t SetItemDataWithNoLock(uint16_t flags, uint16_t mode, uint16_t index, uint32_t* value,
                                  uint16_t item, uint16_t channel, uint32_t except, T_SMD_COLLECT& collect);

    // [lock held] The data-image write: clip, no force, no propagation; marks
    // and runs the rules when the value changed.
    int32_t SetItemDataForFile(uint16_t mode, uint16_t index, uint32_t* value, uint16_t item,
                               uint16_t channel, uint32_t except, T_SMD_COLLECT& collect);

    // [lock held] Adds collected bits to the accumulators as the write mode
    // says (consumer 5 with mode bit 1, consumers 3 and 4 with mode bit 2).
    void AddCollected(uint16_t mode, const T_SMD_COLLECT& collect);

    // [lock held] Reads (item, channel, element) without taking the lock.
    int32_t ReadValue(uint16_t item, uint16_t channel, uint16_t index, uint32_t* out) const;

    // [lock held] Sets the change mark of (item, member) as a write with
    // this mode and except mask does. Out-of-range members are ignored.
    void Mark(uint16_t item, uint32_t member, uint16_t mode, uint32_t except);

    // [takes the lock] Returns and clears the consumer's changed blocks.
    int32_t GetDetailFlg(uint32_t consumer, uint32_t* blocks);
    // [takes the lock] 1 when the consumer's bit is set in the mark of
    // (item, channel), clearing it; else 0.
    int32_t GetDirtyFlg(uint32_t consumer, uint16_t channel, uint16_t item);
    // Members of the item's channel array, 1 without one.
    int32_t GetChNum(uint16_t item, uint16_t* count) const;

    // [takes both locks] Copies this image into other's.
    void CopyTo(CsmdCore& other);

    // [lock held] Stores a value's bytes without range test, marks or rules
    // (for the rules, which mark what they change themselves); true when it
    // changed. False also when the value cannot be located.
    bool PutValue(uint16_t item, uint16_t channel, uint16_t index, uint32_t value);

    // Location of a value in this image (checks as every access does).
    int32_t Locate(uint16_t item, uint16_t channel, uint16_t index, uint8_t** field) const;

private:
    // Steps 3-8 of a write on one located field.
    int32_t WriteField(const T_SMD_ITEM& item, uint8_t* field, uint16_t member, uint16_t flags,
                       uint16_t mode, uint16_t index, uint32_t* value, uint32_t except,
                       T_SMD_COLLECT& collect);
    int32_t RunRelations(const T_SMD_RELPRM& prm, int32_t relGroup, T_SMD_COLLECT& collect);
    int32_t LocateItem(uint16_t item, const T_SMD_ITEM** desc, size_t* offset) const;

    CsmdModel model_;
    const uint8_t* template_;
    T_MIXER* mixer_;
    uint32_t size_;
    uint32_t key_;
};
