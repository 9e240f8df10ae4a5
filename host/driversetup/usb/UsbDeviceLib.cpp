/*
 * Answers questions about USB devices by driver name from two independent resources: the bulk
 * interface made from a loaded plug-in, and a private copy of a name table. Setting the table
 * replaces the old copy. A position found in it by getActiveDeviceIdex can then go to
 * isExistUsbDevice, which asks the driver for its present list and compares names. Without the
 * bulk interface the table still works, but no device is reported as existing.
 */
#include "UsbDeviceLib.h"

#include "Folders.h"
#include "Text16.h"
#include "Useful.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Ostrel {

CUsbDeviceLib::CUsbDeviceLib()
{
    // The plug-in is loaded before CreateIUnknown, which is given just a type and a factory ID;
    // when loading fails, bulk stays null.
    if (GetPlugInRef_USB(&plugIn) != 0)
        return;
    bulk = reinterpret_cast<IUsbBulk*>(CreateIUnknown(kUsbBulkPlugInTypeID, kUsbBulkFactoryID));
}

CUsbDeviceLib::CUsbDeviceLib(IUsbBulk* b) : bulk(b) {}

CUsbDeviceLib::~CUsbDeviceLib()
{
    freeTable();
    if (bulk)
        bulk->Release();
    if (plugIn)
        CFRelease(plugIn);
}

int32 CUsbDeviceLib::GetPlugInRef_USB(CFPlugInRef* out)
{
    if (!out)
        return -18;
    *out = nullptr;
    std::string folder;
    const int err = FSFindFolder(kSystemDomain, kKernelExtensionsFolderType, true, folder);
    if (err != noErr)
        return err;
    const std::string path = folder + "/" + kUsbBulkPlugInPath;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(path.c_str()), CFIndex(path.size()), true);
    if (!url)
        return -18;
    *out = CFPlugInCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    return *out ? 0 : -18;
}

void CUsbDeviceLib::freeTable()
{
    if (nameTable) {
        // The null terminator ends this walk, not nameCount, so the table needs its zeroed spare
        // slot.
        for (int32 i = 0; nameTable[i]; ++i)
            std::free(nameTable[i]);
        std::free(nameTable);
    }
    nameTable = nullptr;
    nameCount = 0;
}

void CUsbDeviceLib::setUsbdevNameTable(int32 count, const char8* const* names)
{
    freeTable();
    if (count < 0 || (count > 0 && !names))
        count = 0;
    nameTable = static_cast<char8**>(std::calloc(size_t(count) + 1, sizeof(char8*)));
    if (!nameTable)
        return;
    int32 kept = 0;
    // Nulls and failed copies leave no gap: {"A", null, "B"} becomes A at 0 and B at 1, with a
    // count of 2.
    for (int32 i = 0; i < count; ++i) {
        if (!names[i])
            continue;
        char8* copy = strdup(names[i]);
        if (copy)
            nameTable[kept++] = copy;
    }
    nameCount = kept;
}

int CUsbDeviceLib::getActiveDeviceIdex(const char16* name16) const
{
    if (!name16 || !nameTable)
        return 0;
    const std::u16string name = toU16(name16);
    for (int32 i = 0; i < nameCount; ++i)
        if (Useful::getTString(nameTable[i]) == name)
            return i;
    return 0;
}

bool CUsbDeviceLib::isExistUsbDevice(int32 index) const
{
    if (!bulk || !nameTable || index < 0 || index >= nameCount)
        return false;
    UbDevData list{0, nullptr};
    const HRESULT r = bulk->GetDeviceList(&list);
    bool found = false;
    // 1 is a non-negative result too, yet it is taken as no list.
    if (r != 1 && r >= 0 && list.records) {
        for (uint32 i = 0; i < list.count && !found; ++i) {
            const tagUBDEVINFO& rec = list.records[i];
            // The driver's length may exceed the name field.
            const size_t length = std::min<size_t>(rec.nameLength, sizeof(rec.name) / sizeof(rec.name[0]));
            const std::u16string name16(rec.name, rec.name + length);
            const std::string name = utf8Of(name16.data(), name16.size());
            found = name == nameTable[index];
        }
    }
    std::free(list.records);
    return found;
}

} // namespace Ostrel
