/*
 * Keeps an ordered list of host-made values, each with a name, and saves or restores them through
 * a settings pool. The add methods create a value through hostClasses, set its range and default
 * silently, and then let finish attach it to the controller and list it. The container owns one
 * reference to each listed value until removeAll, while lookups hand out plain pointers without
 * adding one. Names double as the keys in the pool.
 */
#include "PValueContainer.h"

#include <cstring>

namespace Ostrel {

namespace {

// Does nothing for a value that has no IValue2 interface; its range and current value, set by the
// caller, still stand.
void setFlags(IValue* value, double def, bool flagA, bool flagB)
{
    FUnknownPtr<IValue2> v2(value);
    if (!v2)
        return;
    v2->setDefault(def);
    v2->setFlag(1, flagA);
    v2->setFlag(16, flagB);
}

} // namespace

PValueContainer::PValueContainer(IHostClasses* hostClasses, IPlugController* controller)
    : hostClasses(hostClasses), controller(controller)
{
    // hostClasses is held by a reference, but the controller is a plain pointer, so it must stay
    // alive while values are attached to it.
    if (hostClasses)
        hostClasses->addRef();
}

PValueContainer::~PValueContainer()
{
    removeAll();
    if (hostClasses)
        hostClasses->release();
}

IValue* PValueContainer::add(const TUID iid, int32, const char8*)
{
    if (!hostClasses)
        return nullptr;
    void* obj = nullptr;
    if (hostClasses->createHostObject(iid, &obj) != resultOk || !obj)
        return nullptr;
    // The host hands out every kind of value as its IValue2.
    return static_cast<IValue2*>(obj);
}

void PValueContainer::finish(IValue* value, int32 tag, const char8* name)
{
    // Attached last, after the callers have set range and default, so the controller is not yet
    // connected during that set-up. Without a controller the value gets no tag here.
    if (controller)
        value->attach(controller, tag);
    entries.push_back(Entry{value, name ? name : ""});
}

IValue* PValueContainer::addIntValue(int32 tag, const char8* name, int32 min, int32 max, int32 def, bool flagA,
                                     bool flagB)
{
    IValue* v = add(IHostIntValue::iid, tag, name);
    if (!v)
        return nullptr;
    // The range comes before the value, so the default is set against its own limits and not those
    // the host object started with.
    v->setMinInt(min);
    v->setMaxInt(max);
    v->setInt(def, false);
    setFlags(v, double(def), flagA, flagB);
    finish(v, tag, name);
    return v;
}

IValue* PValueContainer::addOnOffValue(int32 tag, const char8* name, bool def, bool flagA)
{
    IValue* v = add(IHostOnOffValue::iid, tag, name);
    if (!v)
        return nullptr;
    v->setInt(def ? 1 : 0, false);
    FUnknownPtr<IValue2> v2(v);
    if (v2) {
        v2->setDefault(def ? 1.0 : 0.0);
        v2->setFlag(1, flagA);
    }
    finish(v, tag, name);
    return v;
}

void PValueContainer::initFloatValue(IValue* v, double min, double max, double def, int32 precision, bool flagA,
                                     bool flagB)
{
    if (!v)
        return;
    v->setMinFloat(min);
    v->setMaxFloat(max);
    v->setFloat(def, false);
    // A negative precision means that the host object's own setting stays.
    if (precision >= 0) {
        FUnknownPtr<IFloatValue> f(v);
        if (f)
            f->setPrecision(precision);
    }
    setFlags(v, def, flagA, flagB);
}

IValue* PValueContainer::addFloatValue(int32 tag, const char8* name, double min, double max, double def,
                                       int32 precision, bool flagA, bool flagB)
{
    IValue* v = add(IHostFloatValue::iid, tag, name);
    if (!v)
        return nullptr;
    initFloatValue(v, min, max, def, precision, flagA, flagB);
    finish(v, tag, name);
    return v;
}

IValue* PValueContainer::addStringValue(int32 tag, const char8* name, const char16* text, bool flagA)
{
    IValue* v = add(IHostStringValue::iid, tag, name);
    if (!v)
        return nullptr;
    if (text)
        v->setText(text, false);
    FUnknownPtr<IValue2> v2(v);
    if (v2)
        v2->setFlag(1, flagA);
    finish(v, tag, name);
    return v;
}

IValue* PValueContainer::addStringListValue(int32 tag, const char8* name, const char16* const* items,
                                            const char16* def, bool flagA)
{
    IValue* v = add(IHostStringListValue::iid, tag, name);
    if (!v)
        return nullptr;
    // The items go in before the text, so the start text is chosen with the list already in place.
    if (items) {
        FUnknownPtr<IStringList> list(v);
        if (list)
            list->setItems(items);
    }
    // An explicit default wins, otherwise the first item is taken: for the items "Off" and "On"
    // without a default, the value starts as "Off". An empty list sets no text.
    if (def)
        v->setText(def, false);
    else if (items && items[0])
        v->setText(items[0], false);
    FUnknownPtr<IValue2> v2(v);
    if (v2)
        v2->setFlag(1, flagA);
    finish(v, tag, name);
    return v;
}

void PValueContainer::addValue(IValue* value, int32 tag, const char8* name)
{
    // No reference is added, yet removeAll releases one, so the caller hands its own over. A null
    // value is ignored.
    if (value)
        finish(value, tag, name);
}

void PValueContainer::addExternValue(IValue* value, const char8* name)
{
    // Listed without being attached, so the value keeps the controller and tag it has. removeAll
    // still detaches and releases it like the others.
    if (value)
        entries.push_back(Entry{value, name ? name : ""});
}

IValue* PValueContainer::getValueByTag(int32 tag) const
{
    // Asks each value for its present tag, since entries store none. With duplicate tags the value
    // added first wins.
    for (const Entry& e : entries)
        if (e.value->getTag() == tag)
            return e.value;
    return nullptr;
}

IValue* PValueContainer::getValue(const char8* name) const
{
    if (!name)
        return nullptr;
    // Values added without a name are stored under an empty one, so an empty name finds the first
    // of them.
    for (const Entry& e : entries)
        if (e.name == name)
            return e.value;
    return nullptr;
}

void PValueContainer::setValueActive(int32 tag, bool active)
{
    if (IValue* v = getValueByTag(tag))
        v->setActive(active);
}

void PValueContainer::setValueActive(const char8* name, bool active)
{
    if (IValue* v = getValue(name))
        v->setActive(active);
}

IValue* PValueContainer::getValueByIndex(int32 index) const
{
    return index >= 0 && index < int32(entries.size()) ? entries[size_t(index)].value : nullptr;
}

int32 PValueContainer::getValueName(int32 index, char8* out, size_t size) const
{
    if (index < 0 || index >= int32(entries.size()) || !out || size == 0)
        return 0;
    const std::string& n = entries[size_t(index)].name;
    // Leaves room for the terminator: with size 4, "Volume" is cut to "Vol", and the answer is
    // still 1.
    const size_t len = n.size() < size - 1 ? n.size() : size - 1;
    std::memcpy(out, n.data(), len);
    out[len] = 0;
    return 1;
}

void PValueContainer::removeAll()
{
    // A value the host still holds (a window's control) tells its
    // controller nothing more: the controller may be going.
    for (Entry& e : entries) {
        // Detached before the release, as the value may be gone once this reference is dropped.
        e.value->attach(nullptr, 0);
        e.value->release();
    }
    entries.clear();
}

IDefaultPool* PValueContainer::hostPool(IDefaultPool* given)
{
    if (given) {
        // The given pool gets an extra reference, so the callers can release the result in the
        // same way whether it was passed in or newly created.
        given->addRef();
        return given;
    }
    void* obj = nullptr;
    if (hostClasses && hostClasses->createHostObject(IDefaultPool::iid, &obj) == resultOk)
        return static_cast<IDefaultPool*>(obj);
    return nullptr;
}

int32 PValueContainer::storeValues(const char8* group, IDefaultPool* given)
{
    IDefaultPool* pool = hostPool(given);
    if (!pool)
        return 0;
    // Texts need this wider interface. A pool without it still stores the numbers, and the result
    // is still 1.
    FUnknownPtr<IDefaultPool3> pool3(pool);
    for (Entry& e : entries) {
        const char8* key = e.name.c_str();
        switch (e.value->getKind()) {
        case kValueInt:
        case kValueOnOff:
            pool->setInt(group, key, e.value->getInt());
            break;
        case kValueFloat:
            pool->setFloat(group, key, e.value->getFloat());
            break;
        case kValueText:
            if (pool3) {
                int32 length = 0;
                // The first call, with a null buffer, only asks for the length. An empty text
                // keeps a single zero unit, so it is stored as an empty string and replaces an
                // older entry.
                e.value->getText(nullptr, &length);
                std::vector<char16> text(size_t(length > 0 ? length : 1), 0);
                if (length > 0)
                    e.value->getText(text.data(), &length);
                pool3->setString16(group, key, text.data());
            }
            break;
        default:
            break;
        }
    }
    pool->release();
    return 1;
}

int32 PValueContainer::loadValues(const char8* group, bool notify, IDefaultPool* given)
{
    IDefaultPool* pool = hostPool(given);
    if (!pool)
        return 0;
    FUnknownPtr<IDefaultPool3> pool3(pool);
    for (Entry& e : entries) {
        const char8* key = e.name.c_str();
        switch (e.value->getKind()) {
        case kValueInt:
        case kValueOnOff: {
            int32 v = 0;
            // A key the pool does not hold leaves the value as it is, so defaults set by the add
            // methods survive a first start. The final 1 tells that a pool was found, not that
            // entries were.
            if (pool->getInt(group, key, &v))
                e.value->setInt(v, notify);
            break;
        }
        case kValueFloat: {
            double v = 0;
            if (pool->getFloat(group, key, &v))
                e.value->setFloat(v, notify);
            break;
        }
        case kValueText:
            if (pool3) {
                if (const char16* t = pool3->getString16(group, key))
                    e.value->setText(t, notify);
            }
            break;
        default:
            break;
        }
    }
    pool->release();
    return 1;
}

} // namespace Ostrel
