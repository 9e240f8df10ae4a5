// The recording parameter memory keeps no data images: every image call is
// recorded and refused, and an image asked for comes back empty.
#include "FakeMemAPI.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Each row wraps one image call in a common signature, so getters and setters go through the same
// checks on the return code, the record and the dirty state.
TEST(FakeMemAPI, ImageCallsAreRecordedAndRefusedWithNoImage)
{
    using Call = std::function<HRESULT(zqtest::FakeMemAPI&, uint8_t**, uint32_t*)>;
    struct Case {
        const char* op;
        // True for the getters, whose outputs must be cleared; the setters' lambdas ignore both
        // pointers.
        bool givesImage;
        Call call;
    };
    const uint8_t bytes[4] = {1, 2, 3, 4};
    // SetMorphData has two rows, one for each overload; both must be recorded under the same name.
    const Case cases[] = {
        {"GetSceneData", true, [](auto& m, uint8_t** d, uint32_t* s) { return m.GetSceneData(d, s, false); }},
        {"GetMorphData", true, [](auto& m, uint8_t** d, uint32_t* s) { return m.GetMorphData(d, s); }},
        {"GetCustomSceneData", true,
         [](auto& m, uint8_t** d, uint32_t* s) {
             return m.GetCustomSceneData(d, s, IZQMemAPI::CUSTOM_SCENE_CHANNEL_STRIP);
         }},
        {"SetSceneData", false,
         [&](auto& m, uint8_t**, uint32_t*) { return m.SetSceneData(bytes, 4, IZQMemAPI::SEND_STORE); }},
        {"SetMorphData", false, [&](auto& m, uint8_t**, uint32_t*) { return m.SetMorphData(bytes, 4, true); }},
        {"SetMorphData", false,
         [](auto& m, uint8_t**, uint32_t*) { return m.SetMorphData(static_cast<const T_SMD_PRMINFO*>(nullptr)); }},
        {"SetAllData", false, [&](auto& m, uint8_t**, uint32_t*) { return m.SetAllData(bytes, 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // A new memory for each row, so front() below can't be a record left by an earlier row.
        zqtest::FakeMemAPI mem;
        // The outputs start non-null and at 99, so a getter that refuses without clearing them
        // fails.
        uint8_t stale = 0;
        uint8_t* data = &stale;
        uint32_t size = 99;
        EXPECT_EQ(c.call(mem, &data, &size), E_NOTIMPL);
        if (c.givesImage) {
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(size, 0u);
            EXPECT_EQ(c.call(mem, nullptr, nullptr), E_NOTIMPL) << "no place for the image";
        }
        // Stops here when nothing was recorded, as front() needs an element.
        ASSERT_FALSE(mem.calls().empty());
        EXPECT_EQ(mem.calls().front().op, c.op);
        EXPECT_EQ(mem.writes().size(), 0u);
        // 1 is the answer for unchanged here, not a true flag.
        EXPECT_EQ(mem.IsDirty(), 1) << "nothing changed";
    }
}

}  // namespace
