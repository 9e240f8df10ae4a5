// Factory of the test stand-in for the driver's bulk plug-in: hands out the
// FakeUsbDriver of the test program that loaded it. The manifest lists it
// for the bulk plug-in's type only.
#include "CFPlugIn.h"

#include <dlfcn.h>

extern "C" __attribute__((visibility("default"))) void* FakeUsbBulkFactory(CFAllocatorRef, CFUUIDRef)
{
    using Provider = void* (*)();
    auto provider = reinterpret_cast<Provider>(dlsym(RTLD_DEFAULT, "ZQTestUsbBulkProvider"));
    return provider ? provider() : nullptr;
}
