// The reverb storage of each reverb build: it writes the build's type, and
// its texts are the plug-in's.
#include "HmxReverbEditor.h"

#include "FakeMemAPI.h"
#include "ItemIds.h"
#include "PrmTable.h"
#include "ZQ_Aurel/AurelParams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

// A memory that answers the parameter memory's own value texts ("2.60",
// "6.3k", "100.0"), the reverb time's for the type and room size it holds.
class DeviceTextMem : public zqtest::FakeMemAPI {
public:
    HRESULT GetStringFromValue(uint16_t id, uint16_t channel, uint32_t v, uint16_t** text) override
    {
        std::string s;
        if (!text || !XJ::prmTable::valueText(id, v, value(FxRevType, channel), value(FxRevRoomSize, channel), s))
            return E_FAIL;
        *text = XJ::prmTable::createOLEString(s.c_str());
        return *text ? S_OK : E_OUTOFMEMORY;
    }
};

// The mixer's reverb editor and the reverb plug-in (as a plug-in host shows
// it) read the same memory and show the same texts: the device's, with the
// reverb's units.
TEST_P(ReverbBuildTest, TheMixersEditorShowsTheUnitsThePlugInShows)
{
    DeviceTextMem mem;
    mem.preset(FxRevType, 0, uint32_t(GetParam()));
    mem.preset(FxRevRoomSize, 0, 30);
    ReverbLibStorage mixer(GetParam());
    mixer.Create(QPX_Param, ProgramDefault, kAurel_NumPrograms, kAurel_NumParams);
    static_cast<HmxStorageAccess&>(mixer).SetMemAPI(&mem);
    std::unique_ptr<YSReverbStorage> plugIn(CreateReverbParameterStorage(nullptr, GetParam()));
    plugIn->SetMemAPI(&mem, 0, false);

    const struct {
        long index;
        float value;
        const char* hall;  // what both show in the hall build
    } cases[] = {
        {0, 23, "2.60s"},   {1, 64, "100.8ms"}, {5, 50, "6.3kHz"}, {6, 60, "20kHz"}, {9, 10, "63Hz"},
        {10, 127, "100.0%"}, {7, 5, "0.5"},     {8, 14, "1.4"},    {2, 30, "30"},    {3, 30, "30"},
        {4, 7, "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        char shown[64] = {}, hosted[64] = {};
        mixer.YLibToDisplay(c.index, c.value, shown, sizeof shown - 1);
        plugIn->YLibToDisplay(c.index, c.value, hosted, sizeof hosted - 1);
        EXPECT_STREQ(shown, hosted);
        if (GetParam() == 0) {
            EXPECT_STREQ(shown, c.hall);
        }
    }
    static_cast<HmxStorageAccess&>(mixer).SetMemAPI(nullptr);
    plugIn->SetMemAPI(nullptr, 0, false);
}

INSTANTIATE_TEST_SUITE_P(HallRoomPlate, ReverbBuildTest, ::testing::Values(0L, 1L, 2L));

}  // namespace
