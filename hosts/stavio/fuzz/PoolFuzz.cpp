// The host's default-pool file over any bytes: every line is taken or
// dropped alone, and the entries read back in every kind.
#include "DefaultPool.h"
#include "FuzzInputFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace stavio;
    auto* pool = new DefaultPool(fuzzInputFile(data, size));
    int32 i = 0;
    double f = 0;
    pool->getInt("a", "b", &i);
    pool->getFloat("a", "b", &f);
    pool->getString("a", "b");
    pool->hasEntry("", "");
    pool->release();
    return 0;
}
