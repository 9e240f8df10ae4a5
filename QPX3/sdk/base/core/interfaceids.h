// The 16-byte ids of the standard's interfaces, as constants named
// <Interface>_iid. Every module builds its interface ids from these bytes, so
// they are the contract between modules, hosts and files.
#pragma once

#include "sdk/base/core/ftypes.h"

// The 16 bytes of an id built from four 32-bit words, each stored most
// significant byte first. The text forms that FUID::print writes name these
// macros, so an id printed by a tool can be pasted into a header.
#define INLINE_UID(l1, l2, l3, l4)                                                          \
    {                                                                                       \
        char(((l1) >> 24) & 0xFF), char(((l1) >> 16) & 0xFF), char(((l1) >> 8) & 0xFF),    \
            char((l1) & 0xFF), char(((l2) >> 24) & 0xFF), char(((l2) >> 16) & 0xFF),        \
            char(((l2) >> 8) & 0xFF), char((l2) & 0xFF), char(((l3) >> 24) & 0xFF),         \
            char(((l3) >> 16) & 0xFF), char(((l3) >> 8) & 0xFF), char((l3) & 0xFF),         \
            char(((l4) >> 24) & 0xFF), char(((l4) >> 16) & 0xFF), char(((l4) >> 8) & 0xFF), \
            char((l4) & 0xFF)                                                               \
    }
#define DECLARE_UID(name, l1, l2, l3, l4) inline constexpr ::Ostrel::TUID name = INLINE_UID(l1, l2, l3, l4);
// Declares the constant <Interface>_iid; the interface class then holds
// QPX_INTERFACE_IID(Interface), its static member iid built from those bytes.
#define DECLARE_CLASS_IID(Interface, l1, l2, l3, l4) DECLARE_UID(Interface##_iid, l1, l2, l3, l4)
#define QPX_INTERFACE_IID(Interface) static inline const ::Ostrel::FUID iid{Interface##_iid};

namespace Ostrel {

DECLARE_CLASS_IID(FUnknown, 0x00000000, 0x00000000, 0xC0000000, 0x00000046)
DECLARE_CLASS_IID(ICloneable, 0xD45406B9, 0x3A2D4443, 0x9DAD9BA9, 0x85A1454B)
DECLARE_CLASS_IID(IAttributes, 0xFA1E32F9, 0xCA6D46F5, 0xA982F956, 0xB1191B58)
DECLARE_CLASS_IID(IPersistent, 0xBA1A4637, 0x3C9F46D0, 0xA65DBA0E, 0xB85DA829)
DECLARE_CLASS_IID(IUpdateHandler, 0xF5246D56, 0x86544D60, 0xB026AFB5, 0x7B697B37)
DECLARE_CLASS_IID(IDependent, 0xF52B7AAE, 0xDE72416D, 0x8AF18ACE, 0x9DD7BD5E)
DECLARE_CLASS_IID(IStringResult, 0x550798BC, 0x872049DB, 0x84920A15, 0x3B50B7A8)
DECLARE_CLASS_IID(IString, 0xF99DB7A3, 0x0FC14821, 0x800B0CF9, 0x8E348EDF)
DECLARE_CLASS_IID(IPluginFactory, 0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F)
DECLARE_CLASS_IID(IPluginFactory2, 0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB)
DECLARE_CLASS_IID(IPluginFactory3, 0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931)
DECLARE_CLASS_IID(IBStream, 0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B)
DECLARE_CLASS_IID(IPlugFrame, 0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3)
DECLARE_CLASS_IID(IPlugView, 0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29)
DECLARE_CLASS_IID(IPluginBase, 0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625)
DECLARE_CLASS_IID(IHostClasses, 0xEEC89683, 0x80DB4336, 0x9177273E, 0x138A763B)
DECLARE_CLASS_IID(IComponentFactory, 0x7EA3DDA1, 0x07904977, 0x97A48588, 0xC1B71185)

namespace Qpx {
DECLARE_CLASS_IID(IComponent, 0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802)
DECLARE_CLASS_IID(IAudioProcessor, 0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D)
DECLARE_CLASS_IID(IEditController, 0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E)
DECLARE_CLASS_IID(IEditController2, 0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038)
DECLARE_CLASS_IID(IComponentHandler2, 0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC)
DECLARE_CLASS_IID(IConnectionPoint, 0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1)
DECLARE_CLASS_IID(IMessage, 0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613)
DECLARE_CLASS_IID(IHostApplication, 0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5)
DECLARE_CLASS_IID(IUnitInfo, 0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1)
DECLARE_CLASS_IID(IParameterFinder, 0x0F618302, 0x215D4587, 0xA512073C, 0x77B9D383)
DECLARE_CLASS_IID(IMidiMapping, 0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5)
DECLARE_CLASS_IID(IExternalEffectUsingXQF, 0x07938E89, 0xBA0D4CA8, 0x8C7286AB, 0xA9DDA95B)
} // namespace Qpx

} // namespace Ostrel
