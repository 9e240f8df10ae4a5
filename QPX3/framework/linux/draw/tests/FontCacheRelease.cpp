// Cairo and fontconfig keep font caches for the life of the process; they are
// released after the last test so that the leak checker sees only our memory.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {

struct ReleaseFontCaches : ::testing::Environment {
    void TearDown() override
    {
        cairo_debug_reset_static_data();
        FcFini();
    }
};

const auto* const kRelease = ::testing::AddGlobalTestEnvironment(new ReleaseFontCaches);

} // namespace
