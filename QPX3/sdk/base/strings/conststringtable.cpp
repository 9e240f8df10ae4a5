/*
 * Hands out lasting 16-bit copies of 8-bit constant texts, looked up by address. The first request
 * for an address makes the copy and later ones return the same pointer; one lock guards both maps.
 * The copies are freed with the table.
 */
#include "sdk/base/strings/conststringtable.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace Ostrel {

struct ConstStringTable::Impl {
    // Modules may ask from any thread; the maps are guarded.
    std::mutex lock;
    // Pointers are compared, not characters: equal texts at two addresses get two copies, and text
    // changed after its first request keeps its old copy.
    std::map<const char8*, char16*> strings;
    std::map<char8, char16> characters;
};

ConstStringTable* ConstStringTable::instance()
{
    // Made on first use (thread safe), destroyed at exit.
    static ConstStringTable table;
    return &table;
}

ConstStringTable::ConstStringTable() : impl(new Impl) {}

ConstStringTable::~ConstStringTable()
{
    if (!impl)
        return;
    for (auto& entry : impl->strings)
        std::free(entry.second);
    delete impl;
    impl = nullptr;
}

const char16* ConstStringTable::getString(const char8* text)
{
    if (!text || !impl)
        return nullptr;
    std::lock_guard<std::mutex> guard(impl->lock);
    auto found = impl->strings.find(text);
    if (found != impl->strings.end())
        return found->second;
    size_t n = 0;
    while (text[n])
        ++n;
    auto* copy = static_cast<char16*>(std::malloc((n + 1) * sizeof(char16)));
    if (!copy)
        return nullptr;
    for (size_t i = 0; i < n; ++i)
        copy[i] = char16(uint8(text[i]));
    // Each byte was widened through uint8, so 0xE9 becomes 0x00E9 without sign extension; no code
    // page is involved.
    copy[n] = 0;
    impl->strings[text] = copy;
    return copy;
}

char16 ConstStringTable::getString(char8 c)
{
    if (!impl)
        return char16(uint8(c));
    std::lock_guard<std::mutex> guard(impl->lock);
    auto found = impl->characters.find(c);
    if (found != impl->characters.end())
        return found->second;
    char16 wide = char16(uint8(c));
    impl->characters[c] = wide;
    return wide;
}

const char16* emptyString16()
{
    // Fetched on the first call, so it also works while other files' statics are still being set
    // up.
    static const char16* const empty = ConstStringTable::instance()->getString(kEmptyString8);
    return empty;
}

} // namespace Ostrel
