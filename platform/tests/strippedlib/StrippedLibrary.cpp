// A library linked without symbols or debug sections whose data segment
// takes far more memory than its file holds: its file ends soon after that
// segment's file bytes, well before the segment's end in memory.
#include <cstddef>

namespace {

char gZeroFilled[1 << 20];

}  // namespace

extern "C" __attribute__((visibility("default"))) int StrippedLibrary_touch(std::size_t i)
{
    return ++gZeroFilled[i % sizeof gZeroFilled];
}
