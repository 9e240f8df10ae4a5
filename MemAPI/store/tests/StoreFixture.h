// A store over an image of exactly the memory size (so that ASan sees any
// write past it), with short helpers for reads, writes and change marks.
#pragma once

#include "CsmdApi.h"

#include <cstdint>
#include <memory>
#include <set>
#include <utility>

using ItemCh = std::pair<uint16_t, uint16_t>;  // (item, channel)
using MarkSet = std::set<ItemCh>;

class TestStore {
public:
    TestStore()
        : image_(new uint8_t[smd_GetMixerSize()]),
          api_(smd_GetMixerAdr(), image_.get(), smd_GetMixerSize(), 0)
    {
    }

    CsmdApi& api() { return api_; }
    T_MIXER& mx() { return *api_.GetMixer(); }

    uint32_t get(uint16_t item, uint16_t ch, uint16_t index = 0)
    {
        uint32_t v = 0xDEADBEEF;
        const int32_t r = api_.GetItemData(SMD_GET_VALUE, index, &v, item, ch);
        return r == SMD_OK ? v : 0xDEADBEEF;
    }
    int32_t getSigned(uint16_t item, uint16_t ch, uint16_t index = 0)
    {
        return static_cast<int32_t>(get(item, ch, index));
    }

    int32_t set(uint16_t item, uint16_t ch, uint32_t value, uint16_t flags = SMD_FLAG_CLIP, uint16_t index = 0,
                uint16_t mode = SMD_MODE_ALL)
    {
        return api_.SetItemData(flags, mode, index, &value, item, ch);
    }

    // Every (item, channel) whose mark for `consumer` is set; clears them.
    MarkSet takeMarks(uint32_t consumer = SMD_TASK_IF)
    {
        MarkSet marks;
        for (uint16_t id = 0; id < SMD_ITEM_NUM; ++id) {
            uint16_t n = 0;
            api_.GetChNum(id, &n);
            for (uint16_t ch = 0; ch < n; ++ch) {
                if (api_.GetDirtyFlg(consumer, ch, id) == 1)
                    marks.insert({id, ch});
            }
        }
        return marks;
    }
    uint32_t takeBlocks(uint32_t consumer = SMD_TASK_IF)
    {
        uint32_t blocks = 0;
        api_.GetDetailFlg(consumer, &blocks);
        return blocks;
    }
    void clearMarks()
    {
        for (uint32_t c : {SMD_TASK_IF, SMD_TASK_DERIVED, SMD_TASK_OWN}) {
            takeMarks(c);
            takeBlocks(c);
        }
    }

private:
    std::unique_ptr<uint8_t[]> image_;
    CsmdApi api_;
};
