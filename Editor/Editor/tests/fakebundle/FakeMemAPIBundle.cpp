// A parameter-memory bundle for the program's start-up test: it answers the
// library's type and factory ids with the recording fake and notes on the
// file named by $ZQ640_FAKE_MEMAPI_LOG what the program did with it. With
// $ZQ640_FAKE_MEMAPI_OLD set it is a library of another version: it has no
// model service. With $ZQ640_FAKE_MEMAPI_HOLD naming a FIFO, its making
// notes "Held" and waits until a byte comes on the FIFO (a load that takes
// its time, held by the test).
#include "FakeMemAPI.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

void note(const char* what)
{
    const char* path = std::getenv("ZQ640_FAKE_MEMAPI_LOG");
    if (!path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", what);
        std::fclose(f);
    }
}

class BundledMemAPI : public zqtest::FakeMemAPI {
public:
    HRESULT Create() override
    {
        note("Create");
        return FakeMemAPI::Create();
    }
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override
    {
        if (out && std::getenv("ZQ640_FAKE_MEMAPI_OLD") && Y_GUID(iid) == IID_IModelService) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return FakeMemAPI::QueryInterface(iid, out);
    }
    ULONG Release() override
    {
        const ULONG n = FakeMemAPI::Release();
        if (n == 0) {
            note("Released");
            delete this;
        }
        return n;
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void* FakeMemAPIFactory(CFAllocatorRef, CFUUIDRef type)
{
    if (!type || Y_GUID(CFUUIDGetUUIDBytes(type)) != kMemAPIPlugInTypeID)
        return nullptr;
    if (const char* fifo = std::getenv("ZQ640_FAKE_MEMAPI_HOLD")) {
        note("Held");
        const int fd = ::open(fifo, O_RDONLY);
        char byte = 0;
        if (fd >= 0) {
            (void)!::read(fd, &byte, 1);
            ::close(fd);
        }
    }
    note("Made");
    return static_cast<IUnknown*>(static_cast<IZQMemAPI*>(new BundledMemAPI));
}
