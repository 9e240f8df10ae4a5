// A tagged value: integer, floating point, 8- or 16-bit text, or object.
#pragma once

#include "sdk/base/core/funknown.h"

namespace Ostrel {

class FVariant {
public:
    enum : uint16 {
        kEmpty = 0,
        kInteger = 0x01,   // int64
        kFloat = 0x02,     // double
        kString8 = 0x04,
        kObject = 0x08,    // FUnknown*
        kOwner = 0x10,     // owns its text, or holds a reference to its object
        kString16 = 0x20,
    };

    FVariant() { value.intValue = 0; }
    FVariant(int64 v) : type(kInteger) { value.intValue = v; }
    FVariant(double v) : type(kFloat) { value.floatValue = v; }
    // Non-owning views on text and objects.
    FVariant(const char8* text) : type(kString8) { value.string8 = text; }
    FVariant(const char16* text) : type(kString16) { value.string16 = text; }
    FVariant(FUnknown* object, bool owner = false) : type(uint16(kObject | (owner ? kOwner : 0)))
    {
        value.object = object;
    }
    // Copies own their text and hold a reference to a shared object.
    FVariant(const FVariant& other) { copyFrom(other); }
    FVariant& operator=(const FVariant& other);
    ~FVariant() { empty(); }

    // Frees owned text or releases an owned object; type and value become 0.
    void empty();

    void setInt(int64 v) { empty(); type = kInteger; value.intValue = v; }
    void setFloat(double v) { empty(); type = kFloat; value.floatValue = v; }
    void setString8(const char8* text) { empty(); type = kString8; value.string8 = text; }
    void setString16(const char16* text) { empty(); type = kString16; value.string16 = text; }
    void setObject(FUnknown* object) { empty(); type = kObject; value.object = object; }
    // Takes over a malloc'ed, terminated text (the variant frees it).
    void takeString8(char8* text) { empty(); type = kString8 | kOwner; value.string8 = text; }
    void takeString16(char16* text) { empty(); type = kString16 | kOwner; value.string16 = text; }

    uint16 getType() const { return type; }
    bool isEmpty() const { return type == kEmpty; }
    bool isOwner() const { return (type & kOwner) != 0; }
    bool isString() const { return (type & (kString8 | kString16)) != 0; }
    int64 getInt() const { return (type & kInteger) ? value.intValue : 0; }
    double getFloat() const { return (type & kFloat) ? value.floatValue : 0.0; }
    double getNumber() const
    {
        return (type & kInteger) ? double(value.intValue) : (type & kFloat) ? value.floatValue : 0.0;
    }
    const char8* getString8() const { return (type & kString8) ? value.string8 : nullptr; }
    const char16* getString16() const { return (type & kString16) ? value.string16 : nullptr; }
    FUnknown* getObject() const { return (type & kObject) ? value.object : nullptr; }

    uint16 type = kEmpty;
    union {
        int64 intValue;
        double floatValue;
        const char8* string8;
        const char16* string16;
        FUnknown* object;
    } value;

private:
    void copyFrom(const FVariant& other);
};

static_assert(sizeof(FVariant::value) == 8, "the value of a variant is 8 bytes");

} // namespace Ostrel
