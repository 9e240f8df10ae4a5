// The editor's read-outs, zoom menu, about screen, type-following widgets
// and device changes handed over as kQRP_EditorProperty_DeviceParameterChange.
#include "EditorFixture.h"

#include "ItemIds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace {

const YPoint kZoomIn = {509, 394};
const YPoint kZoomMenu = {459, 394};
const YPoint kDial = {520, 12};
const YPoint kAboutButton = {30, 12};

std::string MenuText(YSReverbMatrixMenu* menu)
{
    char text[256] = {};
    menu->GetCurrentItemName(text, 255);
    return text;
}

// The text the read-out draws (it refreshes it at each drawing).
std::string ReadoutText(YSReverbTextEdit* edit)
{
    edit->UpdateText();
    char text[256] = {};
    edit->GetText(text, 255);
    return text;
}

std::string Display(EditorRig& rig, long index, float ylib)
{
    char text[256] = {};
    rig.storage->YLibToDisplay(index, ylib, text, 255);
    return text;
}

// The summed colour channels of an image in a rectangle.
uint64_t Brightness(cairo_surface_t* image, const YRect& r)
{
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    uint64_t sum = 0;
    for (long y = r.top; y < r.bottom; ++y)
        for (long x = r.left; x < r.right; ++x) {
            const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        }
    return sum;
}

void RunBox(EditorRig& rig)
{
    for (int i = 0; i < 60; ++i) {
        rig.Advance(16);
        rig.Idle();
    }
}

TEST(ReverbZoomMenuTest, FollowsTheZoomAndPicksARange)
{
    EditorRig rig(0);
    rig.Open();
    YSReverbMatrixMenu* menu = rig.editor.GetZoomMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetNumItems(), 9);
    EXPECT_EQ(MenuText(menu), "4s");
    rig.Click(kZoomIn.h, kZoomIn.v);
    EXPECT_EQ(MenuText(menu), "3s");

    // A pick from the pop-up.
    rig.wrapper.menuPicks = {7};
    rig.Click(kZoomMenu.h, kZoomMenu.v);
    EXPECT_EQ(rig.wrapper.menuPopups, 1);
    EXPECT_EQ(rig.Graph().GetZoom(), 7);
    EXPECT_EQ(MenuText(menu), "25s");
    // A dismissed pop-up changes nothing.
    rig.Click(kZoomMenu.h, kZoomMenu.v);
    EXPECT_EQ(rig.wrapper.menuPopups, 2);
    EXPECT_EQ(rig.Graph().GetZoom(), 7);

    // The wheel runs the other way round: up picks the shorter range.
    rig.Wheel(kZoomMenu, 1);
    EXPECT_EQ(MenuText(menu), "10s");
    rig.Wheel(kZoomMenu, -1);
    rig.Wheel(kZoomMenu, -1);
    EXPECT_EQ(MenuText(menu), "50s");
    rig.Wheel(kZoomMenu, -1);
    EXPECT_EQ(rig.Graph().GetZoom(), 8);

    // Keys: down is longer, up shorter; other keys are not taken.
    EXPECT_FALSE(menu->KeyDown(nullptr, 0, 0, kQRP_KeyDown, rig.now));
    EXPECT_TRUE(menu->KeyDown(nullptr, 0, 0, kQRP_KeyPageUp, rig.now));
    EXPECT_EQ(MenuText(menu), "25s");
    EXPECT_FALSE(menu->KeyDown(nullptr, 0, 0, kQRP_KeyEnter, rig.now));
    for (const auto& s : rig.wrapper.sent)
        EXPECT_LT(s.first, 11) << "an editor-only value reached the effect";
}

TEST(ReverbReadoutTest, ShowValuesAndFollowTheBox)
{
    EditorRig rig(0);
    rig.Open();
    for (long tag = 0; tag < 10; ++tag)
        ASSERT_NE(rig.editor.GetReadout(tag), nullptr) << tag;
    YSReverbTextEdit* time = rig.editor.GetReadout(0);
    // As the effect does: store, then tell the editor.
    auto set = [&](float ylib) {
        rig.storage->SetNormalizedValue(0, rig.Norm(0, ylib));
        rig.Set(0, ylib);
        rig.Idle();
    };
    set(10);
    EXPECT_EQ(ReadoutText(time), Display(rig, 0, 10));
    set(40);
    EXPECT_EQ(ReadoutText(time), Display(rig, 0, 40));
    EXPECT_NE(Display(rig, 0, 10), Display(rig, 0, 40));

    // Hidden as soon as the box starts closing, shown once it is open again.
    rig.Click(kDial.h, kDial.v);
    for (long tag = 0; tag < 10; ++tag)
        EXPECT_FALSE(rig.editor.GetReadout(tag)->IsShow()) << tag;
    RunBox(rig);
    rig.Wheel(kDial, -1);
    rig.Advance(16);
    rig.Idle();
    EXPECT_FALSE(time->IsShow());
    RunBox(rig);
    ASSERT_EQ(rig.editor.GetParaBox()->GetStatus(), YSReverbParaBox::kOpen);
    for (long tag = 0; tag < 10; ++tag)
        EXPECT_TRUE(rig.editor.GetReadout(tag)->IsShow()) << tag;
}

// Clicking the about button shows the about screen over everything; the
// next click anywhere hides it and edits nothing.
TEST(ReverbAboutTest, OpensOnTheButtonAndClosesOnAnyClick)
{
    EditorRig rig(1);
    rig.Open();
    YSReverbAboutPicture* about = rig.editor.GetAboutPicture();
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(about->IsShow());
    EXPECT_STREQ(about->GetString(), "Aurel Ver 1.0.0");
    cairo_surface_t* hidden = Render(rig.editor, rig.now);
    rig.Click(kAboutButton.h, kAboutButton.v);
    EXPECT_TRUE(about->IsShow());
    // The about picture veils the graph and the parameter box too: both
    // come out darker than without it.
    cairo_surface_t* shown = Render(rig.editor, rig.now);
    for (const YRect& r : {YRect{40, 200, 300, 300}, YRect{220, 30, 510, 110}})
        EXPECT_LT(Brightness(shown, r), Brightness(hidden, r)) << r.left << "," << r.top;
    cairo_surface_destroy(hidden);
    cairo_surface_destroy(shown);
    const size_t sent = rig.wrapper.sent.size();
    const YPoint handle = rig.HandleCentre(rig.Knob(0));
    rig.Click(handle.h, handle.v);
    EXPECT_FALSE(about->IsShow());
    EXPECT_EQ(rig.wrapper.sent.size(), sent);
    // The handle takes clicks again.
    rig.DragSideways(handle, 60);
    EXPECT_GT(rig.wrapper.sent.size(), sent);
}

// The autozoom switch (built only on request) toggles autozoom at release.
TEST(ReverbOnOffTest, AutozoomSwitchTogglesAutozoom)
{
    EditorRig rig(0);
    rig.Open();
    rig.editor.CreateSReverbOnOffButton();
    ASSERT_FALSE(rig.Graph().IsAutozoom());
    rig.Click(470, 380);
    EXPECT_TRUE(rig.Graph().IsAutozoom());
    rig.Click(470, 380);
    EXPECT_FALSE(rig.Graph().IsAutozoom());
}

// Every type-following widget moves to the type's variant.
TEST(ReverbTypeTest, WidgetsMoveToTheTypesVariant)
{
    EditorRig rig(0);
    rig.Open();
    auto animOffset = [](YDrawAnim& a) {
        YDrawAnim::QRP_DrawAnim_DrawInfo info;
        a.GetAnimDrawInfo(info);
        YDrawAnim::QRP_DrawAnim_DrawInfo disabled;
        a.GetDisableAnimDrawInfo(disabled);
        EXPECT_EQ(info.offset, disabled.offset);
        return info.offset;
    };
    std::unique_ptr<YSReverbSlider> slider(YSReverbSlider::Create(&rig.editor, YRect{10, 10, 30, 110},
                                                                  YRect{0, 0, 20, 10}, 1, nullptr, 5, 10,
                                                                  YPoint{0, 0}, 1));
    std::unique_ptr<YSReverbVuMeter> meter(
        YSReverbVuMeter::Create(&rig.editor, YRect{0, 0, 10, 40}, 0, nullptr, 12, 40, YPoint{0, 0}));
    std::unique_ptr<YSReverbOnOffButton> button(YSReverbOnOffButton::Create(
        &rig.editor, YRect{0, 0, 84, 14}, 1003, nullptr, 2, 14, YPoint{0, 0}, 2, 12));
    std::unique_ptr<YSReverbZoomButton> zoom(
        YSReverbZoomButton::Create(&rig.editor, YRect{0, 0, 17, 15}, 1001, nullptr, 2, 15, YPoint{0, 0}));
    rig.editor.ChangeType(2);
    slider->ChangeType(2);
    meter->ChangeType(2);
    button->ChangeType(2);
    zoom->ChangeType(2);
    EXPECT_EQ(animOffset(*rig.editor.GetZoomMenu()), (YPoint{0, 2 * 9 * 15}));
    EXPECT_EQ(animOffset(*slider), (YPoint{2 * 20, 0}));
    EXPECT_EQ(animOffset(*meter), (YPoint{0, 2 * 12 * 40}));
    EXPECT_EQ(animOffset(*button), (YPoint{0, 2 * 2 * 14}));
    EXPECT_EQ(animOffset(*zoom), (YPoint{0, 2 * 2 * 15}));
    YSReverbTextEdit* edit = rig.editor.GetReadout(3);
    YDrawBack::QRP_DrawBack_DrawInfo back;
    edit->GetBackDrawInfo(back);
    EXPECT_EQ(back.offset, (YPoint{100, 52 + 2 * 92}));
    YDrawFont::QRP_DrawFont_DrawInfo font;
    edit->GetFontDrawInfo(font);
    EXPECT_EQ(font.offset, (YPoint{0, 2 * 25 * 9}));
    EXPECT_STREQ(rig.editor.GetBackgroundName(), "Back_Plate.png");
    // The about picture does not follow the type.
    YDrawBack::QRP_DrawBack_DrawInfo aboutBack;
    rig.editor.GetAboutPicture()->GetBackDrawInfo(aboutBack);
    EXPECT_EQ(aboutBack.offset, (YPoint{0, 0}));
}

// Device changes come as kQRP_EditorProperty_DeviceParameterChange and wait for the idle.
TEST(ReverbDeviceChangeTest, PropertyChangesApplyAtIdle)
{
    EditorRig rig(0);
    rig.Open();
    rig.Set(0, 10);
    QRP_DeviceParameterChange change{FxRevTime, 0, 40, nullptr};
    EXPECT_FALSE(rig.editor.SetEditorProperty(kQRP_EditorProperty_DeviceParameterChange, &change));
    EXPECT_EQ(rig.editor.GetShape().GetReverbTime(), 10);
    rig.Idle();
    EXPECT_EQ(rig.editor.GetShape().GetReverbTime(), 40);
    EXPECT_FLOAT_EQ(rig.storage->GetYLibValue(0), 40.0f);

    // A type change on the device swaps the pictures and the envelope.
    QRP_DeviceParameterChange type{FxRevType, 0, 2, nullptr};
    rig.editor.SetEditorProperty(kQRP_EditorProperty_DeviceParameterChange, &type);
    EXPECT_STREQ(rig.editor.GetBackgroundName(), "Back_Hall.png");
    rig.Idle();
    EXPECT_STREQ(rig.editor.GetBackgroundName(), "Back_Plate.png");
    EXPECT_EQ(rig.editor.GetShownType(), 2);
    EXPECT_EQ(rig.editor.GetShape().GetReverbType(), 2);

    // Types out of range, ids the reverb does not show and a null record are dropped.
    const QRP_DeviceParameterChange ignored[] = {{FxRevType, 0, 7, nullptr}, {0, 0, 5, nullptr}};
    for (const QRP_DeviceParameterChange& c : ignored)
        rig.editor.SetEditorProperty(kQRP_EditorProperty_DeviceParameterChange, &c);
    rig.editor.SetEditorProperty(kQRP_EditorProperty_DeviceParameterChange, nullptr);
    rig.Idle();
    EXPECT_EQ(rig.editor.GetShownType(), 2);
    EXPECT_EQ(rig.editor.GetShape().GetReverbTime(), 40);

    // From another thread, too.
    std::thread device([&] { rig.editor.QueueDeviceChange(FxRevTime, 20); });
    device.join();
    EXPECT_EQ(rig.editor.GetShape().GetReverbTime(), 40);
    rig.Idle();
    EXPECT_EQ(rig.editor.GetShape().GetReverbTime(), 20);
}

} // namespace
