/*
 * Pairs a zeroed image with the store that works on it, and derives scratch memories from an
 * existing one. Reads and writes pass straight to the store. The scratch builders read one
 * controlling value here, then write it into another memory so that the store works out the values
 * depending on it.
 */
#include "ParamMemory.h"

#include <cstdlib>
#include <new>

std::unique_ptr<ParamMemory> ParamMemory::make()
{
    const uint32_t size = smd_GetMixerSize();
    auto* image = static_cast<uint8_t*>(std::calloc(1, size));
    if (!image)
        return nullptr;
    auto* store = new (std::nothrow) CsmdApi(smd_GetMixerAdr(), image, size, 0);
    // Until the ParamMemory exists nothing else owns the two parts, so each failure path frees
    // both.
    if (!store || !store->IsValid()) {
        delete store;
        std::free(image);
        return nullptr;
    }
    auto* memory = new (std::nothrow) ParamMemory(image, store);
    if (!memory) {
        delete store;
        std::free(image);
    }
    return std::unique_ptr<ParamMemory>(memory);
}

ParamMemory::~ParamMemory()
{
    // The store works on the image, so it goes first.
    delete store_;
    std::free(image_);
}

int32_t ParamMemory::read(uint16_t id, uint16_t channel, uint16_t element, uint32_t* value)
{
    return store_->GetItemData(SMD_GET_VALUE, element, value, id, channel);
}

int32_t ParamMemory::write(uint16_t flags, uint16_t mode, uint16_t element, uint32_t value, uint16_t id,
                           uint16_t channel)
{
    return store_->SetItemData(flags, mode, element, &value, id, channel);
}

std::unique_ptr<ParamMemory> ParamMemory::morphScratch(uint16_t strip)
{
    uint32_t morph = 0;
    if (smd_Failed(read(FxMorphValue, strip, 0, &morph)))
        return nullptr;
    std::unique_ptr<ParamMemory> scratch = make();
    if (!scratch)
        return nullptr;
    // The copy brings the morph points along; writing the morph value over itself then makes the
    // store recalculate from them.
    copyTo(*scratch);
    // Mode 0: the scratch memory keeps no marks, nobody collects them.
    if (smd_Failed(scratch->write(SMD_FLAG_CLIP | SMD_FLAG_FORCE, 0, 0, morph, FxMorphValue, strip)))
        return nullptr;
    return scratch;
}

std::unique_ptr<ParamMemory> ParamMemory::reverbScratch()
{
    uint32_t type = 0;
    if (smd_Failed(read(FxRevType, 0, 0, &type)))
        return nullptr;
    std::unique_ptr<ParamMemory> scratch = make();
    if (!scratch)
        return nullptr;
    // No copy is made first, so values the type does not touch stay initial.
    if (smd_Failed(scratch->write(SMD_FLAG_CLIP | SMD_FLAG_FORCE, 0, 0, type, FxRevType, 0)))
        return nullptr;
    return scratch;
}
