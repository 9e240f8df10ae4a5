/*
 * Turns an item, channel and element into an address in one image and reads or writes the value
 * there. Locate derives the address from the item table, and the SetItemData family ends in
 * WriteField, which range-tests, stores, marks and runs the rules. SetItemData takes the lock and
 * updates the accumulators itself, while its two variants for lock holders gather bits in a
 * collector that the caller passes to AddCollected. Marks and accumulators are reached through
 * model_ and are not part of the image.
 */
#include "CsmdCore.h"

#include "CsmdLib.h"

#include <cstring>

namespace {

T_MIXER* usableImage(const void* mixerTemplate, void* image, uint32_t size)
{
    if (!mixerTemplate || !image || size < sizeof(T_MIXER))
        return nullptr;
    return static_cast<T_MIXER*>(image);
}

// Values travel as 32 bits whatever their stored width. The byte 0xF0 comes back as 0xFFFFFFF0
// (-16) when signed and as 240 when not. memcpy keeps the access valid for fields that are not
// aligned.
uint32_t readBytes(const uint8_t* field, uint32_t width, bool isSigned)
{
    switch (width) {
    case 1: {
        uint8_t v;
        std::memcpy(&v, field, 1);
        return isSigned ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v))) : v;
    }
    case 2: {
        uint16_t v;
        std::memcpy(&v, field, 2);
        return isSigned ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))) : v;
    }
    default: {
        uint32_t v;
        std::memcpy(&v, field, 4);
        return v;
    }
    }
}

// Stores the low `width` bytes of value; true when any byte changed.
bool writeBytes(uint8_t* field, uint32_t width, uint32_t value)
{
    uint8_t bytes[4];
    switch (width) {
    case 1: {
        const uint8_t v = static_cast<uint8_t>(value);
        std::memcpy(bytes, &v, 1);
        break;
    }
    case 2: {
        const uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(bytes, &v, 2);
        break;
    }
    default:
        std::memcpy(bytes, &value, 4);
        break;
    }
    return CsmdLib::MemCmpCpy(field, bytes, width, true) != 0;
}

bool validWidth(uint32_t width) { return width == 1 || width == 2 || width == 4; }

// The range test of one write. Signed items and unsigned items narrower than
// four bytes compare signed; unsigned 32-bit items compare unsigned.
int32_t rangeTest(const T_SMD_ITEM& item, uint32_t* value, bool clip)
{
    // Without clip an out-of-range value stays as it came and a failure code is returned; only
    // unsigned 32-bit items tell under from over. With clip the nearer limit replaces *value and
    // the code says which end it was.
    const uint32_t width = smd_ValueWidth(item);
    if (!smd_IsSigned(item) && width == 4) {
        if (*value < item.min.ULNG) {
            if (!clip)
                return SMD_ERR_UNDER_MIN;
            *value = item.min.ULNG;
            return SMD_CLIPPED_MIN;
        }
        if (*value > item.max.ULNG) {
            if (!clip)
                return SMD_ERR_OVER_MAX;
            *value = item.max.ULNG;
            return SMD_CLIPPED_MAX;
        }
        return SMD_OK;
    }
    // Comparing signed lets a narrow unsigned item step below zero properly: a byte at 0 moved by
    // -1 arrives as 0xFFFFFFFF, is read as -1 and clips to a min of 0, not to the max.
    int64_t v = static_cast<int32_t>(*value);
    if (smd_IsSigned(item) && width < 4) {
        // A signed byte item whose range is 0..255 (morph system id and
        // name) reads back a stored 200 as -56; taking -56 as the same byte
        // keeps values read from the memory or an image writable again.
        const int64_t span = int64_t{1} << (8 * width);
        // Applies only when the range reaches the upper half of the width. For a byte the span is
        // 256, so with max 255 a -56 is tested as 200, but with max 100 it stays -56. *value
        // itself is not changed, as both forms have the same low byte.
        if (item.max.SLNG >= span / 2 && v < 0 && v >= -span / 2)
            v += span;
    }
    if (v < item.min.SLNG) {
        if (!clip)
            return SMD_ERR_RANGE;
        *value = item.min.ULNG;
        return SMD_CLIPPED_MIN;
    }
    if (v > item.max.SLNG) {
        if (!clip)
            return SMD_ERR_RANGE;
        *value = item.max.ULNG;
        return SMD_CLIPPED_MAX;
    }
    return SMD_OK;
}

}  // namespace

// The same test feeds model_ and mixer_, so either both have the image or neither has. size_
// depends on mixer_, which is declared, and so set, before it.
CsmdCore::CsmdCore(const void* mixerTemplate, void* image, uint32_t size, uint32_t key)
    : model_(usableImage(mixerTemplate, image, size)),
      template_(static_cast<const uint8_t*>(mixerTemplate)),
      mixer_(usableImage(mixerTemplate, image, size)),
      size_(mixer_ ? size : 0),
      key_(key)
{
}

int32_t CsmdCore::LocateItem(uint16_t item, const T_SMD_ITEM** desc, size_t* offset) const
{
    if (!mixer_ || item >= SMD_ITEM_NUM)
        return SMD_ERR_ITEM;
    const T_SMD_ITEM& it = smdItemTbl[item];
    const uint8_t* address = static_cast<const uint8_t*>(it.address);
    // Table addresses point into the template, and their distance from its start is the offset in
    // every image of that layout. A row pointing elsewhere has no place in an image and is
    // refused.
    if (address < template_ || address >= template_ + sizeof(T_MIXER))
        return SMD_ERR_ITEM;
    *desc = &it;
    *offset = static_cast<size_t>(address - template_);
    return SMD_OK;
}

// The address is base offset plus channel times member size plus index times width. Offset 100,
// channel 3 of size 40 and element 2 of width 2 give 100 + 120 + 4 = 224. *field is set only on
// success.
int32_t CsmdCore::Locate(uint16_t item, uint16_t channel, uint16_t index, uint8_t** field) const
{
    const T_SMD_ITEM* desc = nullptr;
    size_t offset = 0;
    const int32_t r = LocateItem(item, &desc, &offset);
    if (r != SMD_OK)
        return r;
    if (desc->chArrayKind != SMD_STRARY_NONE) {
        const T_SMD_STRARY* ary = model_.GetStrAry(desc->chArrayKind);
        if (!ary || channel >= ary->num)
            return SMD_ERR_RANGE;
        offset += static_cast<size_t>(channel) * ary->size;
    } else if (channel != 0) {
        // An item without a channel array has one member, so only channel 0 is accepted.
        return SMD_ERR_RANGE;
    }
    const uint32_t width = smd_ValueWidth(*desc);
    // The index counts only for array items; for the others it is ignored, not refused.
    if (smd_IsArray(*desc)) {
        if (index >= smd_ElementCount(*desc))
            return SMD_ERR_RANGE;
        offset += static_cast<size_t>(index) * width;
    }
    // LocateItem tested only where member 0 starts. This makes sure that the last byte, after both
    // steps were added, is still inside the image.
    if (!validWidth(width) || offset + width > sizeof(T_MIXER))
        return SMD_ERR_ITEM;
    *field = reinterpret_cast<uint8_t*>(mixer_) + offset;
    return SMD_OK;
}

int32_t CsmdCore::ReadValue(uint16_t item, uint16_t channel, uint16_t index, uint32_t* out) const
{
    if (!out)
        return SMD_ERR_ITEM;
    uint8_t* field = nullptr;
    const int32_t r = Locate(item, channel, index, &field);
    if (r != SMD_OK)
        return r;
    const T_SMD_ITEM& desc = smdItemTbl[item];
    *out = readBytes(field, smd_ValueWidth(desc), smd_ValueKind(desc) == SMD_KIND_SIGNED);
    return SMD_OK;
}

// Keeps only the low bytes that fit the item's width, so the caller must bring a value that is
// already in range.
bool CsmdCore::PutValue(uint16_t item, uint16_t channel, uint16_t index, uint32_t value)
{
    uint8_t* field = nullptr;
    if (Locate(item, channel, index, &field) != SMD_OK)
        return false;
    return writeBytes(field, smd_ValueWidth(smdItemTbl[item]), value);
}

int32_t CsmdCore::GetItemData(uint16_t what, uint16_t index, uint32_t* out, uint16_t item, uint16_t channel)
{
    const T_SMD_ITEM* desc = nullptr;
    size_t offset = 0;
    // An inert core fails here, so even the selectors that read nothing but the item table need a
    // usable image.
    const int32_t r = LocateItem(item, &desc, &offset);
    if (r != SMD_OK)
        return r;
    if (!out)
        return SMD_ERR_ITEM;
    switch (what) {
    case SMD_GET_WIDTH:
        *out = smd_ValueWidth(*desc);
        return SMD_OK;
    case SMD_GET_KIND:
        *out = smd_ValueKind(*desc);
        return SMD_OK;
    case SMD_GET_MAX:
        *out = desc->max.ULNG;
        return SMD_OK;
    case SMD_GET_MIN:
        *out = desc->min.ULNG;
        return SMD_OK;
    case SMD_GET_DEF:
        *out = desc->def.ULNG;
        return SMD_OK;
    case SMD_GET_ELEMENTS:
        *out = smd_ElementCount(*desc);
        return SMD_OK;
    case SMD_GET_VALUE: {
        // Only the value is read from the image, so only this selector needs the lock; the others
        // also ignore channel and index.
        Lock();
        const int32_t rr = ReadValue(item, channel, index, out);
        Unlock();
        return rr;
    }
    default:
        return SMD_ERR_SELECTOR;
    }
}

void CsmdCore::Mark(uint16_t item, uint32_t member, uint16_t mode, uint32_t except)
{
    uint32_t* word = model_.MarkWord(item, member);
    if (!word)
        return;
    uint32_t excluded = except;
    // A consumer is marked when the item's taskMask names it and neither mode nor except rules it
    // out. With only SMD_MODE_OWN set, the IF and DERIVED bits are dropped and the OWN bit stays.
    // Bits of further consumers pass whatever the mode. Earlier marks are kept, as bits are only
    // added.
    if (!(mode & SMD_MODE_OWN))
        excluded |= 1u << SMD_TASK_OWN;
    if (!(mode & SMD_MODE_OTHER))
        excluded |= (1u << SMD_TASK_IF) | (1u << SMD_TASK_DERIVED);
    *word |= smdItemTbl[item].taskMask & ~excluded;
}

void CsmdCore::AddCollected(uint16_t mode, const T_SMD_COLLECT& collect)
{
    // Unlike Mark, this passes on just the three consumers named here and knows no except mask.
    // Task and block bits are pooled over all writes of the call, so a chosen consumer gets the
    // blocks of every item collected.
    uint32_t consumers = 0;
    if (mode & SMD_MODE_OWN)
        consumers |= collect.task & (1u << SMD_TASK_OWN);
    if (mode & SMD_MODE_OTHER)
        consumers |= collect.task & ((1u << SMD_TASK_IF) | (1u << SMD_TASK_DERIVED));
    if (consumers && collect.block)
        model_.Platform().AddSubFlg(consumers, collect.block);
}

int32_t CsmdCore::RunRelations(const T_SMD_RELPRM& prm, int32_t relGroup, T_SMD_COLLECT& collect)
{
    int32_t result = SMD_OK;
    // The special group looks for the item itself and stops at its first row. Other groups are bit
    // masks: each row sharing a bit with relGroup runs, in table order, and the results are ORed.
    // Both tables end at an empty row, which the loops rely on.
    if (relGroup == SMD_RELGROUP_SPECIAL) {
        for (const T_SMD_SPECIAL_RELATION* row = model_.SpecialRelationTbl(); row->func; ++row) {
            if (row->item == prm.item) {
                result |= row->func(*this, prm, collect);
                break;
            }
        }
        return result;
    }
    for (const T_SMD_RELATION* row = model_.RelationTbl(); row->mask != 0; ++row) {
        if (row->mask & relGroup)
            result |= row->func(*this, prm, collect);
    }
    return result;
}

int32_t CsmdCore::WriteField(const T_SMD_ITEM& item, uint8_t* field, uint16_t member, uint16_t flags,
                             uint16_t mode, uint16_t index, uint32_t* value, uint32_t except,
                             T_SMD_COLLECT& collect)
{
    const uint32_t width = smd_ValueWidth(item);
    if (!validWidth(width))
        return SMD_ERR_ITEM;
    const uint32_t old = readBytes(field, width, smd_ValueKind(item) == SMD_KIND_SIGNED);
    // Unsigned addition wraps, which gives the right signed sum: old -16 (0xFFFFFFF0) plus 5 is
    // 0xFFFFFFF5, or -11. The range test then sees the absolute value.
    uint32_t v = (flags & SMD_FLAG_RELATIVE) ? old + *value : *value;
    int32_t result = rangeTest(item, &v, (flags & SMD_FLAG_CLIP) != 0);
    *value = v;
    // A refused value leaves the field, marks and collector untouched, but *value already holds
    // the absolute value that was refused.
    if (smd_Failed(result))
        return result;

    const bool changed = writeBytes(field, width, v);
    // An unchanged value raises no mark and runs no rule unless forced. A second write clipped to
    // the same max still returns the clip code, but nobody is notified.
    if (!changed && !(flags & SMD_FLAG_FORCE))
        return result;

    Mark(item.uid, member, mode, except);
    collect.task |= item.taskMask;
    collect.block |= item.block;

    if (item.relGroup != SMD_RELGROUP_NONE) {
        // The rules run after the store, so they find the new value in the image and can get the
        // old one only from prm.
        const T_SMD_RELPRM prm{flags, mode, index, item.uid, old, v, member, except};
        const int32_t r = RunRelations(prm, item.relGroup, collect);
        // Only failures of the rules are merged; a clip inside a rule does not show in the result.
        if (smd_Failed(r))
            result |= r;
    }
    return result;
}

int32_t CsmdCore::SetItemData(uint16_t flags, uint16_t mode, uint16_t index, uint32_t* value, uint16_t item,
                              uint16_t channel)
{
    if (!value)
        return SMD_ERR_ITEM;
    const bool all = channel == SMD_ALL_CH;
    uint8_t* field = nullptr;
    // For an all-channel write, member 0 stands in to check the item and the index before anything
    // is stored.
    int32_t r = Locate(item, all ? 0 : channel, index, &field);
    if (r != SMD_OK)
        return r;
    const T_SMD_ITEM& desc = smdItemTbl[item];
    if (all && desc.chArrayKind == SMD_STRARY_NONE)
        return SMD_ERR_RANGE;

    Lock();
    T_SMD_COLLECT collect;
    uint32_t v = *value;
    int32_t result = WriteField(desc, field, all ? 0 : channel, flags, mode, index, &v, 0, collect);

    // v is absolute after the first write. If channel 0 goes from 10 to 15 by +5, keeping the
    // relative flag would add 15 to each further member instead of storing 15.
    const uint16_t derivedFlags = flags & ~SMD_FLAG_RELATIVE;
    if (all) {
        // Every member, however many: a partial all-channel write must not
        // pass for a complete one.
        const uint32_t count = model_.GetStrAry(desc.chArrayKind)->num;
        for (uint32_t m = 1; m < count; ++m) {
            uint8_t* f = nullptr;
            if (Locate(item, static_cast<uint16_t>(m), index, &f) != SMD_OK)
                continue;
            uint32_t mv = v;
            result |= WriteField(desc, f, static_cast<uint16_t>(m), derivedFlags, mode, index, &mv,
                                 SMD_EXCEPT_DERIVED, collect);
        }
    } else {
        uint16_t partner = 0;
        // An unchanged value leaves collect.task at 0 and the link is not followed. The link state
        // is read after the first write. WriteField does not follow links itself, so the partner's
        // write does not come back to this channel.
        if ((collect.task != 0 || smd_Failed(result)) && model_.GetGroupInfo(item, channel, &partner)) {
            uint8_t* f = nullptr;
            if (Locate(item, partner, index, &f) == SMD_OK) {
                uint32_t pv = v;
                result |= WriteField(desc, f, partner, derivedFlags, mode, index, &pv, SMD_EXCEPT_DERIVED,
                                     collect);
            }
        }
    }

    // Done once, after the last write and still under the lock, so that a consumer finds all
    // blocks of the call together.
    AddCollected(mode, collect);
    Unlock();
    *value = v;
    return result;
}

int32_t CsmdCore::SetItemDataWithNoLock(uint16_t flags, uint16_t mode, uint16_t index, uint32_t* value,
                                        uint16_t item, uint16_t channel, uint32_t except,
                                        T_SMD_COLLECT& collect)
{
    if (!value)
        return SMD_ERR_ITEM;
    uint8_t* field = nullptr;
    int32_t result = Locate(item, channel, index, &field);
    if (result != SMD_OK)
        return result;
    const T_SMD_ITEM& desc = smdItemTbl[item];
    // A separate collector, because the caller's may already hold bits of earlier writes; testing
    // those below would follow the link even when this write changed nothing.
    T_SMD_COLLECT own;
    uint32_t v = *value;
    result = WriteField(desc, field, channel, flags, mode, index, &v, except, own);
    uint16_t partner = 0;
    if ((own.task != 0 || smd_Failed(result)) && model_.GetGroupInfo(item, channel, &partner)) {
        uint8_t* f = nullptr;
        if (Locate(item, partner, index, &f) == SMD_OK) {
            uint32_t pv = v;
            result |= WriteField(desc, f, partner, flags, mode, index, &pv, except | SMD_EXCEPT_DERIVED, own);
        }
    }
    collect.task |= own.task;
    collect.block |= own.block;
    *value = v;
    return result;
}

int32_t CsmdCore::SetItemDataForFile(uint16_t mode, uint16_t index, uint32_t* value, uint16_t item,
                                     uint16_t channel, uint32_t except, T_SMD_COLLECT& collect)
{
    if (!value)
        return SMD_ERR_ITEM;
    uint8_t* field = nullptr;
    const int32_t r = Locate(item, channel, index, &field);
    if (r != SMD_OK)
        return r;
    return WriteField(smdItemTbl[item], field, channel, SMD_FLAG_CLIP, mode, index, value, except, collect);
}

int32_t CsmdCore::GetDetailFlg(uint32_t consumer, uint32_t* blocks)
{
    if (!blocks)
        return SMD_ERR_ITEM;
    Lock();
    *blocks = model_.Platform().GetSubFlg(consumer);
    Unlock();
    return SMD_OK;
}

int32_t CsmdCore::GetDirtyFlg(uint32_t consumer, uint16_t channel, uint16_t item)
{
    // Shifting a 32-bit value by 32 or more is undefined, so such consumers are answered before
    // the shift.
    if (consumer >= 32)
        return 0;
    const uint32_t bit = 1u << consumer;
    Lock();
    int32_t dirty = 0;
    // Test and clear share one lock, so a mark set by another thread is either seen here or kept
    // for the next call.
    uint32_t* word = model_.MarkWord(item, channel);
    if (word && (*word & bit)) {
        *word &= ~bit;
        dirty = 1;
    }
    Unlock();
    return dirty;
}

int32_t CsmdCore::GetChNum(uint16_t item, uint16_t* count) const
{
    if (item >= SMD_ITEM_NUM || !count)
        return SMD_ERR_ITEM;
    // Needs no image, so it answers on an inert core as well.
    const T_SMD_STRARY* ary = model_.GetStrAry(smdItemTbl[item].chArrayKind);
    *count = static_cast<uint16_t>(ary ? ary->num : 1u);
    return SMD_OK;
}

void CsmdCore::CopyTo(CsmdCore& other)
{
    if (&other == this || !mixer_ || !other.mixer_)
        return;
    // Lock in address order so that two copies in opposite directions
    // cannot deadlock.
    CsmdCore* first = this < &other ? this : &other;
    CsmdCore* second = this < &other ? &other : this;
    first->Lock();
    second->Lock();
    // Copies image bytes only. The other store's marks and accumulators stay as they were, so its
    // consumers are not told of the new values.
    std::memcpy(other.mixer_, mixer_, sizeof(T_MIXER));
    second->Unlock();
    first->Unlock();
}
