/*
 * Connects the interface calls to the String and FObject bases. queryInterface tries the two
 * string interfaces before passing the id to FObject. The setters replace the text through assign,
 * while take and isWideString name String explicitly because an unqualified call would reach
 * themselves again.
 */
#include "sdk/base/strings/stringobject.h"

namespace Ostrel {

ResultCode StringObject::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IStringResult>(_iid, obj, this) || queryInterfaceAs<IString>(_iid, obj, this))
        return resultOk;
    return FObject::queryInterface(_iid, obj);
}

void StringObject::setText(const char8* text)
{
    assign(text);
}

void StringObject::setText8(const char8* text)
{
    assign(text);
}

void StringObject::setText16(const char16* text)
{
    assign(text);
}

const char8* StringObject::getText8()
{
    return text8();
}

const char16* StringObject::getText16()
{
    return text16();
}

void StringObject::take(void* s, bool isWide)
{
    String::take(s, isWide);
}

bool StringObject::isWideString() const
{
    return String::isWideString();
}

} // namespace Ostrel
