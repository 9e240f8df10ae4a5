// The attribute list of a host message: values under 8-bit keys.
#pragma once

#include "sdk/component/interfaces/imessage.h"

#include <map>
#include <string>
#include <vector>

namespace qpx3host {

using namespace Ostrel;

// Each key holds one value of one kind, and setting it again replaces both. The destructor is
// private, so a list lives on the heap and cannot be deleted directly.
class HostAttributeList : public Qpx::IAttributeList {
public:
    HostAttributeList() = default;

    ResultCode setInt(Qpx::AttrID id, int64 value) override;
    ResultCode getInt(Qpx::AttrID id, int64& value) override;
    ResultCode setFloat(Qpx::AttrID id, double value) override;
    ResultCode getFloat(Qpx::AttrID id, double& value) override;
    ResultCode setString(Qpx::AttrID id, const char16* string) override;
    ResultCode getString(Qpx::AttrID id, char16* string, uint32 size) override;
    ResultCode setBinary(Qpx::AttrID id, const void* data, uint32 size) override;
    ResultCode getBinary(Qpx::AttrID id, const void*& data, uint32& size) override;

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

private:
    virtual ~HostAttributeList() = default;

    // The kind says which one of the fields below counts; the others keep their defaults.
    struct Value {
        enum Kind { kInt, kFloat, kString, kBinary } kind = kInt;
        int64 intValue = 0;
        double floatValue = 0;
        std::vector<char16> text;     // terminated
        std::vector<uint8> bytes;
    };
    // Null for a null key or one the list does not hold with that kind.
    const Value* find(Qpx::AttrID id, Value::Kind kind) const;
    // Refuses a null key with invalidArgument.
    ResultCode store(Qpx::AttrID id, Value value);
    // These two serve the integer and float accessors, with the field chosen by member pointer.
    template <class T>
    ResultCode storeNumber(Qpx::AttrID id, Value::Kind kind, T Value::*field, T v);
    template <class T>
    ResultCode readNumber(Qpx::AttrID id, Value::Kind kind, T Value::*field, T& v) const;

    // The first reference belongs to the maker.
    int32 refCount = 1;
    // Keys are copied into strings and compared by content, so the caller's key need not outlive
    // the call and two pointers to equal text name the same entry.
    std::map<std::string, Value> values;
};

} // namespace qpx3host
