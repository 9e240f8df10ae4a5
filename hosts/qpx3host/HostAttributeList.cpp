/*
 * Stores typed values in a map, one per key, and reads them back only as the kind they were stored
 * with. The setters build a complete Value and pass it to store(); the getters go through find(),
 * which treats a wrong kind like a missing key. Getters answer resultFalse in both cases and leave
 * the output arguments alone.
 */
#include "HostAttributeList.h"

#include <algorithm>
#include <cstring>

namespace qpx3host {

ResultCode HostAttributeList::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<Qpx::IAttributeList>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

const HostAttributeList::Value* HostAttributeList::find(Qpx::AttrID id, Value::Kind kind) const
{
    if (!id)
        return nullptr;
    auto it = values.find(id);
    return it != values.end() && it->second.kind == kind ? &it->second : nullptr;
}

ResultCode HostAttributeList::store(Qpx::AttrID id, Value value)
{
    if (!id)
        return invalidArgument;
    // Replaces the whole entry, kind included: after setInt and then setFloat on one key, getInt
    // finds nothing.
    values[id] = std::move(value);
    return resultOk;
}

template <class T>
ResultCode HostAttributeList::storeNumber(Qpx::AttrID id, Value::Kind kind, T Value::*field, T v)
{
    Value value;
    value.kind = kind;
    // The member pointer picks the field, so integers and floats share this code; the caller must
    // pass the kind that matches the field.
    value.*field = v;
    return store(id, std::move(value));
}

template <class T>
ResultCode HostAttributeList::readNumber(Qpx::AttrID id, Value::Kind kind, T Value::*field, T& v) const
{
    const Value* value = find(id, kind);
    if (!value)
        return resultFalse;
    v = value->*field;
    return resultOk;
}

ResultCode HostAttributeList::setInt(Qpx::AttrID id, int64 v)
{
    return storeNumber(id, Value::kInt, &Value::intValue, v);
}

ResultCode HostAttributeList::getInt(Qpx::AttrID id, int64& v)
{
    return readNumber(id, Value::kInt, &Value::intValue, v);
}

ResultCode HostAttributeList::setFloat(Qpx::AttrID id, double v)
{
    return storeNumber(id, Value::kFloat, &Value::floatValue, v);
}

ResultCode HostAttributeList::getFloat(Qpx::AttrID id, double& v)
{
    return readNumber(id, Value::kFloat, &Value::floatValue, v);
}

ResultCode HostAttributeList::setString(Qpx::AttrID id, const char16* string)
{
    if (!string)
        return invalidArgument;
    Value value;
    value.kind = Value::kString;
    for (const char16* p = string; *p; ++p)
        value.text.push_back(*p);
    // The terminator is stored even for an empty string, so text is never empty for this kind and
    // getString() can subtract one from its size.
    value.text.push_back(0);
    return store(id, std::move(value));
}

ResultCode HostAttributeList::getString(Qpx::AttrID id, char16* string, uint32 size)
{
    if (!string || size == 0)
        return invalidArgument;
    const Value* value = find(id, Value::kString);
    if (!value)
        return resultFalse;
    // Here size counts char16 units, terminator included. Text "abcd" read with size 3 gives
    // min(4, 2) = 2 units, so the caller gets "ab" and a terminator.
    const size_t units = std::min<size_t>(value->text.size() - 1, size - 1);
    std::memcpy(string, value->text.data(), units * sizeof(char16));
    string[units] = 0;
    return resultOk;
}

ResultCode HostAttributeList::setBinary(Qpx::AttrID id, const void* data, uint32 size)
{
    // Null data is accepted with size 0 and stores an empty block.
    if (!data && size)
        return invalidArgument;
    Value value;
    value.kind = Value::kBinary;
    const auto* bytes = static_cast<const uint8*>(data);
    value.bytes.assign(bytes, bytes + size);
    return store(id, std::move(value));
}

ResultCode HostAttributeList::getBinary(Qpx::AttrID id, const void*& data, uint32& size)
{
    const Value* value = find(id, Value::kBinary);
    if (!value)
        return resultFalse;
    // Lends the stored bytes without copying: the pointer holds until this key is set again or the
    // list is destroyed. Setting other keys does not move them.
    data = value->bytes.data();
    size = uint32(value->bytes.size());
    return resultOk;
}

} // namespace qpx3host
