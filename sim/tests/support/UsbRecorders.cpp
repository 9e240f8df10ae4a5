#include "UsbRecorders.h"

#include "StagedBundles.h"

namespace devsim {

IUsbBulk* makeStagedUsbBulk()
{
    if (!loadBundleAt(stagedDriverBundlePath()))
        return nullptr;
    // The instance is the bulk interface itself.
    return static_cast<IUsbBulk*>(CreateIUnknown(kUsbBulkPlugInTypeID, kUsbBulkFactoryID));
}

}  // namespace devsim
