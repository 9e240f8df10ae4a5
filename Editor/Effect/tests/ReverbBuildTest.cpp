// The reverb storage of each reverb build writes the build's type.
#include "HmxReverbEditor.h"

#include "FakeMemAPI.h"
#include "ItemIds.h"

#include <gtest/gtest.h>

namespace {

class ReverbBuildTest : public ::testing::TestWithParam<long> {};

TEST_P(ReverbBuildTest, ATemporaryMemoryGetsTheBuildsReverbType)
{
    zqtest::FakeMemAPI mem;
    ReverbLibStorage storage(GetParam());
    storage.SetTempMemAPI(&mem);
    const auto writes = mem.writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].prmId, FxRevType);
    EXPECT_EQ(writes[0].channel, 0);
    EXPECT_EQ(writes[0].value, uint32_t(GetParam()));
    EXPECT_TRUE(writes[0].send);
    storage.SetTempMemAPI(nullptr);
    EXPECT_EQ(mem.writes().size(), 1u);
}

TEST_P(ReverbBuildTest, TheBypassHasNoDeviceAddress)
{
    ReverbLibStorage storage(GetParam());
    EXPECT_EQ(storage.QRPIndexToM7QAddress(11), -1);
    EXPECT_EQ(storage.QRPIndexToM7QAddress(0), FxRevTime);
    EXPECT_EQ(storage.M7QIndexToQRPIndex(FxRevType), -2);
    EXPECT_EQ(storage.M7QIndexToQRPIndex(FxRevBypass), -2);
}

INSTANTIATE_TEST_SUITE_P(HallRoomPlate, ReverbBuildTest, ::testing::Values(0L, 1L, 2L));

}  // namespace
