// Typed entries of a host attribute list (IAttributes): set, get, queue and
// unqueue of integers, floats, texts and objects.
#pragma once

#include "sdk/base/objects/iattributes.h"

#include <string>

namespace Ostrel {

// [main thread] all methods.
class PAttributes {
public:
    // True when the host's set answered 0. Integers travel as int64.
    static bool set(IAttributes* a, IAttrID key, int8 v) { return setInt(a, key, v); }
    static bool set(IAttributes* a, IAttrID key, uint8 v) { return setInt(a, key, v); }
    static bool set(IAttributes* a, IAttrID key, int16 v) { return setInt(a, key, v); }
    static bool set(IAttributes* a, IAttrID key, uint16 v) { return setInt(a, key, v); }
    static bool set(IAttributes* a, IAttrID key, int32 v) { return setInt(a, key, v); }
    static bool set(IAttributes* a, IAttrID key, uint32 v) { return setInt(a, key, v); }
    static bool set(IAttributes* a, IAttrID key, int64 v) { return setInt(a, key, v); }
    static bool set(IAttributes* a, IAttrID key, uint64 v) { return setInt(a, key, int64(v)); }
    static bool set(IAttributes* a, IAttrID key, float v) { return setFloat(a, key, v); }
    static bool set(IAttributes* a, IAttrID key, double v) { return setFloat(a, key, v); }
    static bool set(IAttributes* a, IAttrID key, const char8* text);
    static bool set(IAttributes* a, IAttrID key, const char16* text);

    // True when the host's get answered 0; the output is the value when the
    // entry has the expected kind, else 0.
    static bool get(IAttributes* a, IAttrID key, int8& v) { return getInt(a, key, v); }
    static bool get(IAttributes* a, IAttrID key, uint8& v) { return getInt(a, key, v); }
    static bool get(IAttributes* a, IAttrID key, int16& v) { return getInt(a, key, v); }
    static bool get(IAttributes* a, IAttrID key, uint16& v) { return getInt(a, key, v); }
    static bool get(IAttributes* a, IAttrID key, int32& v) { return getInt(a, key, v); }
    static bool get(IAttributes* a, IAttrID key, uint32& v) { return getInt(a, key, v); }
    static bool get(IAttributes* a, IAttrID key, int64& v) { return getInt(a, key, v); }
    static bool get(IAttributes* a, IAttrID key, uint64& v) { return getInt(a, key, v); }
    static bool get(IAttributes* a, IAttrID key, bool& v);
    static bool get(IAttributes* a, IAttrID key, float& v) { return getFloat(a, key, v); }
    static bool get(IAttributes* a, IAttrID key, double& v) { return getFloat(a, key, v); }

    // The host hands texts out as copies, so they come back by value; false
    // when missing or of another kind.
    static bool getString8(IAttributes* a, IAttrID key, std::string& out);
    static bool getString16(IAttributes* a, IAttrID key, std::u16string& out);
    // The object with one reference for the caller; null when none.
    static FUnknown* getObject(IAttributes* a, IAttrID key);
    static bool setObject(IAttributes* a, IAttrID key, FUnknown* object, bool owned);

    static bool queueInt(IAttributes* a, IAttrID key, int64 v);
    static bool queueFloat(IAttributes* a, IAttrID key, double v);
    static bool queueString8(IAttributes* a, IAttrID key, const char8* text);
    static bool queueString16(IAttributes* a, IAttrID key, const char16* text);
    static bool queueObject(IAttributes* a, IAttrID key, FUnknown* object, bool owned);
    static bool unqueueInt(IAttributes* a, IAttrID key, int16& v) { return unqueueIntT(a, key, v); }
    static bool unqueueInt(IAttributes* a, IAttrID key, int32& v) { return unqueueIntT(a, key, v); }
    static bool unqueueInt(IAttributes* a, IAttrID key, int64& v) { return unqueueIntT(a, key, v); }
    static bool unqeueFloat(IAttributes* a, IAttrID key, double& v);
    // The text is copied into out (size units, terminated); false when none.
    static bool unqueueString8(IAttributes* a, IAttrID key, char8* out, int32 size);
    static bool unqueueString16(IAttributes* a, IAttrID key, char16* out, int32 size);
    // The object with one reference for the caller; null when none.
    static FUnknown* unqueueObject(IAttributes* a, IAttrID key);

private:
    static bool setInt(IAttributes* a, IAttrID key, int64 v);
    static bool setFloat(IAttributes* a, IAttrID key, double v);
    static bool getVariant(IAttributes* a, IAttrID key, FVariant& v);
    template <class T>
    static bool getInt(IAttributes* a, IAttrID key, T& out)
    {
        FVariant v;
        const bool ok = getVariant(a, key, v);
        out = ok && (v.getType() & FVariant::kInteger) ? T(v.getInt()) : T(0);
        return ok;
    }
    template <class T>
    static bool getFloat(IAttributes* a, IAttrID key, T& out)
    {
        FVariant v;
        const bool ok = getVariant(a, key, v);
        out = ok && (v.getType() & FVariant::kFloat) ? T(v.getFloat()) : T(0);
        return ok;
    }
    template <class T>
    static bool unqueueIntT(IAttributes* a, IAttrID key, T& out)
    {
        FVariant v;
        const bool ok = a && key && a->unqueue(key, v) == resultOk;
        out = ok && (v.getType() & FVariant::kInteger) ? T(v.getInt()) : T(0);
        return ok;
    }
};

} // namespace Ostrel
