/*
 * Moves typed values in and out of a host attribute list by way of FVariant. The set and queue
 * methods wrap the value and pass it on; the get and unqueue methods fetch a variant, check its
 * kind and convert it. A null list or key gives false or null without a call to the host.
 */
#include "PAttributes.h"

namespace Ostrel {

bool PAttributes::setInt(IAttributes* a, IAttrID key, int64 v)
{
    return a && key && a->set(key, FVariant(v)) == resultOk;
}

bool PAttributes::setFloat(IAttributes* a, IAttrID key, double v)
{
    return a && key && a->set(key, FVariant(v)) == resultOk;
}

bool PAttributes::set(IAttributes* a, IAttrID key, const char8* text)
{
    return a && key && a->set(key, FVariant(text)) == resultOk;
}

bool PAttributes::set(IAttributes* a, IAttrID key, const char16* text)
{
    return a && key && a->set(key, FVariant(text)) == resultOk;
}

bool PAttributes::getVariant(IAttributes* a, IAttrID key, FVariant& v)
{
    return a && key && a->get(key, v) == resultOk;
}

bool PAttributes::get(IAttributes* a, IAttrID key, bool& out)
{
    // Read at full width and compared with zero, so 256 counts as true; narrowing to eight bits
    // first would make it 0. A failed read gives false.
    int64 v = 0;
    const bool ok = getInt(a, key, v);
    out = v != 0;
    return ok;
}

bool PAttributes::getString8(IAttributes* a, IAttrID key, std::string& out)
{
    FVariant v;
    // On failure out keeps its old content, unlike the number getters, which write 0.
    if (!getVariant(a, key, v) || !v.getString8())
        return false;
    out = v.getString8();
    return true;
}

bool PAttributes::getString16(IAttributes* a, IAttrID key, std::u16string& out)
{
    FVariant v;
    if (!getVariant(a, key, v) || !v.getString16())
        return false;
    out = reinterpret_cast<const char16_t*>(v.getString16());
    return true;
}

FUnknown* PAttributes::getObject(IAttributes* a, IAttrID key)
{
    FVariant v;
    if (!getVariant(a, key, v) || !v.getObject())
        return nullptr;
    FUnknown* o = v.getObject();
    // The caller's reference is added while the variant still exists; the caller must release it.
    o->addRef();
    return o;
}

bool PAttributes::setObject(IAttributes* a, IAttrID key, FUnknown* object, bool owned)
{
    return a && key && a->set(key, FVariant(object, owned)) == resultOk;
}

bool PAttributes::queueInt(IAttributes* a, IAttrID key, int64 v)
{
    return a && key && a->queue(key, FVariant(v)) == resultOk;
}

bool PAttributes::queueFloat(IAttributes* a, IAttrID key, double v)
{
    return a && key && a->queue(key, FVariant(v)) == resultOk;
}

bool PAttributes::queueString8(IAttributes* a, IAttrID key, const char8* text)
{
    return a && key && a->queue(key, FVariant(text)) == resultOk;
}

bool PAttributes::queueString16(IAttributes* a, IAttrID key, const char16* text)
{
    return a && key && a->queue(key, FVariant(text)) == resultOk;
}

bool PAttributes::queueObject(IAttributes* a, IAttrID key, FUnknown* object, bool owned)
{
    return a && key && a->queue(key, FVariant(object, owned)) == resultOk;
}

bool PAttributes::unqeueFloat(IAttributes* a, IAttrID key, double& out)
{
    FVariant v;
    const bool ok = a && key && a->unqueue(key, v) == resultOk;
    // An entry of another kind still answers true, with 0.0 in out: the result tells that an entry
    // was there, not that it was a float.
    out = ok && (v.getType() & FVariant::kFloat) ? v.getFloat() : 0.0;
    return ok;
}

bool PAttributes::unqueueString8(IAttributes* a, IAttrID key, char8* out, int32 size)
{
    FVariant v;
    // The buffer is checked before unqueue is called, so a null or zero-sized one leaves the queue
    // untouched. A non-text entry is found out only after it has been unqueued.
    if (!out || size <= 0 || !a || !key || a->unqueue(key, v) != resultOk || !v.getString8())
        return false;
    int32 i = 0;
    // One unit is kept for the terminator: with size 4, "abcdef" comes out as "abc". A text that
    // was cut still answers true.
    for (const char8* s = v.getString8(); *s && i < size - 1; ++s)
        out[i++] = *s;
    out[i] = 0;
    return true;
}

bool PAttributes::unqueueString16(IAttributes* a, IAttrID key, char16* out, int32 size)
{
    FVariant v;
    if (!out || size <= 0 || !a || !key || a->unqueue(key, v) != resultOk || !v.getString16())
        return false;
    int32 i = 0;
    for (const char16* s = v.getString16(); *s && i < size - 1; ++s)
        out[i++] = *s;
    out[i] = 0;
    return true;
}

FUnknown* PAttributes::unqueueObject(IAttributes* a, IAttrID key)
{
    FVariant v;
    if (!a || !key || a->unqueue(key, v) != resultOk)
        return nullptr;
    // An entry without an object gives null, the same answer as a failed unqueue.
    FUnknown* o = v.getObject();
    if (o)
        o->addRef();
    return o;
}

} // namespace Ostrel
