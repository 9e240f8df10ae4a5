// The leak check at exit survives a thread-local block of a loaded module
// that the heap put 16 bytes into a page: the sanitizer runtime must not take
// the allocator's header before it for the block's bounds (it would scan a
// bogus range and die as the program ends). The block's contents stay seen:
// what only it points to is no leak.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifndef TLS_PROBE_MODULE
#error "TLS_PROBE_MODULE names the module"
#endif

namespace {

std::vector<void*>* gSteering = nullptr;  // reachable: no leak of its own

TEST(DynamicTls, ABlockSixteenBytesIntoAPageLeavesTheLeakCheckWhole)
{
    void* module = dlopen(TLS_PROBE_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto probe = reinterpret_cast<char* (*)()>(dlsym(module, "zq_tls_probe"));
    ASSERT_NE(probe, nullptr);

    // Blocks of the probe's size come one after another; stop where the
    // next one starts 16 bytes into a page.
    gSteering = new std::vector<void*>;
    gSteering->reserve(1 << 16);
    gSteering->push_back(std::malloc(24));
    gSteering->push_back(std::malloc(24));
    const uintptr_t stride =
        reinterpret_cast<uintptr_t>(gSteering->back()) - reinterpret_cast<uintptr_t>(gSteering->front());
    for (int i = 0; i < (1 << 16) - 2; ++i) {
        const uintptr_t p = reinterpret_cast<uintptr_t>(gSteering->back());
        if (((p + stride) & 4095) == 16)
            break;
        gSteering->push_back(std::malloc(24));
    }
    char* block = probe();
    ASSERT_EQ(reinterpret_cast<uintptr_t>(block) & 4095, 16u) << "the block is elsewhere; the case is not made";

    // Held only by the thread-local block.
    char* held = static_cast<char*>(std::malloc(100));
    std::memcpy(block + 8, &held, sizeof held);
}

}  // namespace
