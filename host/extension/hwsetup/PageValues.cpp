/*
 * Lets page code work with a host value's list, number and text without handling interface
 * pointers. The list helpers get the list through listOf, use it and release it before returning;
 * a value without a list leaves them doing nothing, or returning zero or empty text. 8-bit items
 * become 16-bit on the way in, and listItem turns them back.
 */
#include "PageValues.h"

#include "Text16.h"

namespace Ostrel {

Text16List::Text16List(const std::vector<const char8*>& items)
{
    for (const char8* t : items)
        texts.push_back(u16(t));
    build();
}

Text16List::Text16List(const char8* const* items)
{
    for (; items && *items; ++items)
        texts.push_back(u16(*items));
    build();
}

void Text16List::build()
{
    // Runs once texts is full: the pointers lead into its strings, and a later push_back could
    // move them.
    for (const std::u16string& t : texts)
        pointers.push_back(c16(t));
    pointers.push_back(nullptr);
}

// A non-null result carries a reference that the caller must release.
static IStringList* listOf(IValue* value)
{
    IStringList* list = nullptr;
    if (!value || value->queryInterface(IStringList::iid, reinterpret_cast<void**>(&list)) != resultOk)
        return nullptr;
    return list;
}

void setListItems(IValue* value, const std::vector<const char8*>& items)
{
    if (IStringList* list = listOf(value)) {
        Text16List t(items);
        list->setItems(t.data());
        list->release();
    }
}

void setListItems(IValue* value, const std::vector<std::u16string>& items)
{
    if (IStringList* list = listOf(value)) {
        std::vector<const char16*> p;
        for (const std::u16string& t : items)
            p.push_back(c16(t));
        p.push_back(nullptr);
        list->setItems(p.data());
        list->release();
    }
}

void addListItem(IValue* value, const char8* item)
{
    if (IStringList* list = listOf(value)) {
        // The converted temporary lives until the end of this statement, so its pointer holds
        // during the call.
        list->addItem(c16(u16(item)));
        list->release();
    }
}

int32 countListItems(IValue* value)
{
    IStringList* list = listOf(value);
    if (!list)
        return 0;
    const int32 n = list->countItems();
    list->release();
    return n;
}

std::string listItem(IValue* value, int32 index)
{
    IStringList* list = listOf(value);
    if (!list)
        return std::string();
    const char16* t = list->getItem(index);
    // Copied before the release, since the text may go with the list.
    std::string out = t ? utf8Of(t) : std::string();
    list->release();
    return out;
}

bool setNotify(IValue* value, int32 v)
{
    return value && value->setInt(v, true) == resultOk;
}

bool setQuiet(IValue* value, int32 v)
{
    return value && value->setInt(v, false) == resultOk;
}

std::u16string valueText(IValue* value)
{
    if (!value)
        return std::u16string();
    int32 length = 0;
    // The first call passes no buffer and only asks for the length.
    if (value->getText(nullptr, &length) != resultOk || length <= 0 || length > 4096)
        return std::u16string();
    // A length of 5 gives 6 zeroed units, so the text stays terminated.
    std::vector<char16> buf(size_t(length) + 1, 0);
    int32 got = length;
    if (value->getText(buf.data(), &got) != resultOk)
        return std::u16string();
    return fromC16(buf.data());
}

} // namespace Ostrel
