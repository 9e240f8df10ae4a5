#include "DriverRate.h"

#include "ThreadRule.h"

#include "Folders.h"
#include "UsbBulk.h"
#include "ZQ640Device.h"

#include <cstdlib>
#include <string>

namespace stavio {

DriverRate::DriverRate()
{
    std::string folder;
    if (FSFindFolder(kSystemDomain, kKernelExtensionsFolderType, false, folder) != noErr)
        return;
    const std::string path = folder + "/" + kUsbBulkPlugInPath;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(path.c_str()), CFIndex(path.size()), true);
    if (!url)
        return;
    plugIn = CFPlugInCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    if (plugIn)
        bulk = reinterpret_cast<IUsbBulk*>(CreateIUnknown(kUsbBulkPlugInTypeID, kUsbBulkFactoryID));
}

DriverRate::~DriverRate()
{
    if (bulk)
        bulk->Release();
    if (plugIn)
        CFRelease(plugIn);
}

uint32_t DriverRate::read()
{
    ZQ_EXPECT_MAIN_THREAD();
    UbDevData list{0, nullptr};
    if (!bulk || bulk->GetDeviceList(&list) != S_OK)
        return 0;
    uint32_t rate = 0;
    for (uint32_t i = 0; i < list.count && list.records && rate == 0; ++i)
        if (list.records[i].productId == ZQ640Device::kUsbProductId)
            rate = list.records[i].sampleRate;
    std::free(list.records);
    return rate;
}

} // namespace stavio
