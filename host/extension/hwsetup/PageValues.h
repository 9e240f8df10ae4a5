// Small helpers over the host values of the hardware-setup page.
#pragma once

#include "stavio/StavioInterfaces.h"

#include <string>
#include <vector>

namespace Ostrel {

// A null-terminated array of 16-bit texts made from 8-bit ones.
// [main thread] all methods.
class Text16List {
public:
    explicit Text16List(const std::vector<const char8*>& items);
    explicit Text16List(const char8* const* items);
    const char16* const* data() const { return pointers.data(); }

private:
    void build();
    std::vector<std::u16string> texts;
    std::vector<const char16*> pointers;
};

// The list's items replaced; nothing when the value has no list.
void setListItems(IValue* value, const std::vector<const char8*>& items);
void setListItems(IValue* value, const std::vector<std::u16string>& items);
void addListItem(IValue* value, const char8* item);
int32 countListItems(IValue* value);
// The item as 8-bit text; empty outside the list.
std::string listItem(IValue* value, int32 index);

// The value set with notification; false without value.
bool setNotify(IValue* value, int32 v);
// Set quietly.
bool setQuiet(IValue* value, int32 v);
// The value's text (its list entry, or its number).
std::u16string valueText(IValue* value);

} // namespace Ostrel
