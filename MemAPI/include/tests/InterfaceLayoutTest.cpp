// Slot order and ids of the public interfaces: binary contracts that other
// modules are compiled against.
#include "MemAPI.h"
#include "ModelService.h"
#include "UsbBulk.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Vtable slot of a virtual member function under the Itanium C++ ABI (g++):
// the function part of the pointer holds 1 + the slot's byte offset.
template <class F>
long slotOf(F pmf)
{
    // Two words overlay the member pointer. For a virtual function the first encodes the vtable
    // offset, and the second is an adjustment to the object's address, which the slot calculation
    // doesn't need.
    struct Rep {
        long ptr;
        long adj;
    } rep;
    // Stops the build where a member pointer has another size, since the copy below would then
    // read too much or too little.
    static_assert(sizeof(F) == sizeof(Rep), "Itanium member pointer");
    // C++ has no cast from a member pointer to an integer, so the bytes are copied out.
    std::memcpy(&rep, &pmf, sizeof rep);
    // With 8-byte pointers, slot 3 lies at byte offset 24 and is held as 25: (25 - 1) / 8 = 3.
    return (rep.ptr - 1) / static_cast<long>(sizeof(void*));
}

TEST(InterfaceLayout, IUnknownSlots)
{
    EXPECT_EQ(0, slotOf(&IUnknown::QueryInterface));
    EXPECT_EQ(1, slotOf(&IUnknown::AddRef));
    EXPECT_EQ(2, slotOf(&IUnknown::Release));
}

TEST(InterfaceLayout, IZQMemAPISlots)
{
    using M = IZQMemAPI;
    using SetMorphBytes = HRESULT (M::*)(const uint8_t*, uint32_t, bool);
    using SetMorphList = HRESULT (M::*)(const T_SMD_PRMINFO*);
    // Listed in slot order from slot 3, because the loop derives the expected slot from the
    // position. SetMorphData is overloaded, so a cast has to pick each version: the byte form at
    // position 10 is slot 13, the list form at position 14 is slot 17. The destructor can't be
    // listed, as C++ gives no pointer to one.
    const long slots[] = {
        slotOf(&M::Create), slotOf(&M::GetPrm), slotOf(&M::SetPrm), slotOf(&M::GetPrmMinMax),
        slotOf(&M::GetPrmDef), slotOf(&M::GetStringFromValue), slotOf(&M::GetValueFromString),
        slotOf(&M::GetSceneData), slotOf(&M::SetSceneData), slotOf(&M::GetMorphData),
        slotOf(static_cast<SetMorphBytes>(&M::SetMorphData)), slotOf(&M::RegisterObserver),
        slotOf(&M::UnregisterObserver), slotOf(&M::IsDirty),
        slotOf(static_cast<SetMorphList>(&M::SetMorphData)), slotOf(&M::IsMorphParamChanged),
        slotOf(&M::OpenPort), slotOf(&M::ClosePort), slotOf(&M::IsOpenPort), slotOf(&M::ClearDirty),
        slotOf(&M::SetAllData), slotOf(&M::SetPrmAllCh), slotOf(&M::SetPrmAllBus),
        slotOf(&M::GetCustomSceneData), slotOf(&M::GetCachePrm), slotOf(&M::SetPrms),
        slotOf(&M::SetPrmSync), slotOf(&M::SetFxPatch), slotOf(&M::ResetFxPatch), slotOf(&M::ChkFxPatch),
    };
    // The number in a failure message is the position in the array, three less than the expected
    // slot. EXPECT_EQ carries on after a mismatch, so a method inserted in the middle shows up as
    // a run of failures starting where the order broke.
    for (size_t i = 0; i < sizeof slots / sizeof slots[0]; ++i)
        EXPECT_EQ(static_cast<long>(i) + 3, slots[i]) << "operation " << i;
}

TEST(InterfaceLayout, IModelServiceSlots)
{
    using S = IModelService;
    // Also in slot order, from RequestMeter at 3 to IsExistDevice at 13.
    const long slots[] = {
        slotOf(&S::RequestMeter), slotOf(&S::CancelMeter), slotOf(&S::StopMeter), slotOf(&S::StartMeter),
        slotOf(&S::SendCommand), slotOf(&S::RegisterStatusObserver), slotOf(&S::UnregisterStatusObserver),
        slotOf(&S::OpenPort), slotOf(&S::ClosePort), slotOf(&S::GetSampleRate), slotOf(&S::IsExistDevice),
    };
    for (size_t i = 0; i < sizeof slots / sizeof slots[0]; ++i)
        EXPECT_EQ(static_cast<long>(i) + 3, slots[i]) << "operation " << i;
}

// Each observer derives directly from IUnknown, so its single callback comes right after Release,
// in slot 3.
TEST(InterfaceLayout, ObserverSlots)
{
    EXPECT_EQ(3, slotOf(&IMemObserver::Update));
    EXPECT_EQ(3, slotOf(&IMeterObserver::Update));
    EXPECT_EQ(3, slotOf(&IStatusObserver::Notify));
    EXPECT_EQ(3, slotOf(&IUsbBulkObserver::Event));
    EXPECT_EQ(3, slotOf(&IUsbBulkDevObserver::Event));
    EXPECT_EQ(3, slotOf(&IUsbBulkPortObserver::Event));
}

// Numbering restarts at 3 for each of the three classes, since none derives from another.
TEST(InterfaceLayout, UsbBulkSlots)
{
    EXPECT_EQ(3, slotOf(&IUsbBulk::GetDeviceList));
    EXPECT_EQ(4, slotOf(&IUsbBulk::OpenDevice));
    EXPECT_EQ(5, slotOf(&IUsbBulk::SetObserver));
    EXPECT_EQ(3, slotOf(&IUsbBulkDev::GetPortCount));
    EXPECT_EQ(4, slotOf(&IUsbBulkDev::OpenPort));
    EXPECT_EQ(5, slotOf(&IUsbBulkDev::Reset));
    EXPECT_EQ(6, slotOf(&IUsbBulkDev::GetDeviceInfo));
    EXPECT_EQ(7, slotOf(&IUsbBulkDev::SetObserver));
    EXPECT_EQ(3, slotOf(&IUsbBulkPort::SetObserver));
    EXPECT_EQ(4, slotOf(&IUsbBulkPort::Write));
}

TEST(InterfaceLayout, IdsInTextOrder)
{
    struct Case {
        const Y_GUID* id;
        const char* text;
    };
    // The texts are repeated here as literals, so an id edited in a header fails the test. The
    // interface id and the plug-in type id of the parameter memory must stay equal, hence the same
    // text twice.
    const Case cases[] = {
        {&IID_IZQMemAPI, "1F12DB7C-61F4-497B-9FB6-9ADCD452AF92"},
        {&kMemAPIPlugInTypeID, "1F12DB7C-61F4-497B-9FB6-9ADCD452AF92"},
        {&kMemAPIFactoryID, "CCA20971-AE02-4D57-B3C4-38B538F638C6"},
        {&IID_IMemObserver, "9E0E4F0A-22A5-4829-A00F-5C777A275A15"},
        {&IID_IModelService, "5EDE797F-A11C-472B-B250-120504EF929F"},
        {&IID_IMeterObserver, "3E7148C1-D3D7-4FE7-A304-D05CD9E2F345"},
        {&IID_IStatusObserver, "BED53EDC-5697-4904-BF28-98BB3AA29CA6"},
        {&kUsbBulkPlugInTypeID, "EC3FF018-843A-492D-BEEA-6C4E8C047F2E"},
        {&kUsbBulkFactoryID, "909CF5D1-593F-4919-A9EA-9B4E1C0A9D84"},
        {&IID_IUsbBulkObserver, "7F139712-DB9F-48AB-BED3-CC950E76ED22"},
        {&IID_IUsbBulkDevObserver, "F7A47003-A4C5-4A03-8C66-B3E1FFDA507C"},
        {&IID_IUsbBulkPortObserver, "D134A96A-1848-4723-A26E-42287F9407CB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, c.id->toString());
        // Text order: the first byte in memory is the first two digits.
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.id);
        // For "1F12DB7C-..." the first byte must be 0x1F, which is 31. An id stored with a
        // little-endian first field would start with 0x7C, and could still print correctly.
        EXPECT_EQ(std::stoi(std::string(c.text, 2), nullptr, 16), bytes[0]) << c.text;
    }
}

}  // namespace
