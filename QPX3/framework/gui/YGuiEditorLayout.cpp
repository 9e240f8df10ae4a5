// The editor's layout-record factories and appliers, and the operations on
// every dial or slider: the parts of YGuiEditor that know the widget set.
#include "framework/gui/YGuiEditor.h"

#include "framework/gui/YButton.h"
#include "framework/gui/YDial.h"
#include "framework/gui/YMatrixMenu.h"
#include "framework/gui/YMultiButton.h"
#include "framework/gui/YPicture.h"
#include "framework/gui/YSlider.h"
#include "framework/gui/YTextEdit.h"

namespace {

// Records store a position and a size, while YRect takes four edges: x 10 with width 30 becomes
// left 10 and right 40.
YRect RectOf(const QRP_Coordinate& r) { return YRect{r.x, r.y, r.x + r.width, r.y + r.height}; }
YPoint FrontOffset(const QRP_Coordinate& r) { return YPoint{r.frontOffsetX, r.frontOffsetY}; }
YPoint BackOffset(const QRP_Coordinate& r) { return YPoint{r.backOffsetX, r.backOffsetY}; }
// The use flag of the record's colour is not carried over, so callers must test it before
// converting. The fourth component is fixed at 0.
YColor ColorOf(const QRP_CoordinateColor& c) { return YColor{c.red, c.green, c.blue, 0}; }

// A picture of the record's front bitmap.
YControl* NewFrontPicture(YGuiEditor& editor, const QRP_Coordinate& r)
{
    auto* c = new YBitmapPicture(&editor, RectOf(r), r.tag);
    editor.SetCoordinateFrontBitmap(r, c);
    return c;
}

// A control showing a strip: its mouse rectangle, the strip (the front
// bitmap), its background bitmap and colour, in this order.
template <class Control>
Control* NewStripControl(YGuiEditor& editor, const QRP_Coordinate& r)
{
    // Control must have the usual editor, rectangle and tag constructor and derive from YControl,
    // YDrawAnim and YDrawBack, since the same pointer goes to an applier of each. The steps are
    // called through the editor, so overridden appliers take effect here too.
    auto* c = new Control(&editor, RectOf(r), r.tag);
    editor.SetCoordinateMouseEnableRect(r, c);
    editor.SetCoordinateFrontAnimBitmap(r, c);
    editor.SetCoordinateBackBitmap(r, c);
    editor.SetCoordinateBackColor(r, c);
    return c;
}

// Slider and toggle-switch directions: horizontal 5 (value 1 right) and 9
// (value 1 left), vertical 6 (value 1 at the bottom) and 10 (at the top).
long SliderDirection(long code)
{
    // Any code other than 0, 1 and 2 falls to 10, so 3 and an out-of-range 7 both mean vertical
    // with value 1 at the top.
    switch (code) {
    case 0: return 5;
    case 1: return 9;
    case 2: return 6;
    default: return 10;
    }
}

long TextEditMode(long code)
{
    // Record codes 1 and 2 trade places on the way to the control's modes, so a record code must
    // not be passed to SetEditMode directly. Codes outside 1 to 3 become 0.
    switch (code) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    default: return 0;
    }
}

// Always vertically centred.
long AlignmentFlags(long code)
{
    // Code 0 is left and 1 is centre; every other code, negative ones included, is right.
    const long horizontal = code == 0 ? kQRP_AlignLeft : code == 1 ? kQRP_AlignCenter : kQRP_AlignRight;
    return kQRP_AlignMiddle | horizontal;
}

// The canvas's font selectors: 0 largest .. 4 smallest.
long FontSizeCode(long height)
{
    // The limits are inclusive and tested from the smallest up, so their order matters. A height
    // of 12 fails 9 and 11, passes 13 and gives 2; 18 passes none and gives 0, the largest; a
    // height left at 0 gives 4.
    if (height <= 9)
        return 4;
    if (height <= 11)
        return 3;
    if (height <= 13)
        return 2;
    if (height <= 17)
        return 1;
    return 0;
}

} // namespace

// Reaches the dials in mControls at the time of the call; a dial that joins later keeps the mode
// it had. Rotary switches get the mode too, since they are YDial objects as well.
void YGuiEditor::SetDialEditMode(long mode)
{
    for (long i = 0; i < mControls.GetNumObjects(); ++i)
        if (auto* dial = dynamic_cast<YDial*>(mControls.GetObjectByIndex(i)))
            dial->SetEditMode(mode);
}

void YGuiEditor::SetSliderEditMode(long mode)
{
    // The list mixes widget classes, so the cast picks out the sliders and skips the rest. Knob
    // sliders, strip sliders and slide switches all derive from YSlider and are all reached.
    for (long i = 0; i < mControls.GetNumObjects(); ++i)
        if (auto* slider = dynamic_cast<YSlider*>(mControls.GetObjectByIndex(i)))
            slider->SetEditMode(mode);
}

void YGuiEditor::CreateCoordinates(const QRP_Coordinate* records, long count)
{
    if (!records)
        return;
    // Each control is added before the next record is read, and radio buttons depend on that: the
    // second record of a tag finds its group in mControls only if the first was already added.
    // Creating all controls first and adding them afterwards would give every radio record a group
    // of its own. A count of zero or less does nothing.
    for (long i = 0; i < count; ++i)
        AddCoordinate(records[i], CreateCoordinate(records[i]));
}

// An unknown kind gives null, which AddCoordinate skips, so one such record does not stop the rest
// of the layout.
YControl* YGuiEditor::CreateCoordinate(const QRP_Coordinate& r)
{
    switch (r.kind) {
    case kQRP_Coordinate_Background: return CreateCoordinateBackground(r);
    case kQRP_Coordinate_BitmapDisplay: return CreateCoordinateBitmapDisplay(r);
    case kQRP_Coordinate_AnimDisplay: return CreateCoordinateAnimDisplay(r);
    case kQRP_Coordinate_PushButton: return CreateCoordinatePushButton(r);
    case kQRP_Coordinate_AnimPushButton: return CreateCoordinateAnimPushButton(r);
    case kQRP_Coordinate_AnimOnOffButton: return CreateCoordinateAnimOnOffButton(r);
    case kQRP_Coordinate_AnimDial: return CreateCoordinateAnimDial(r);
    case kQRP_Coordinate_AnimRotarySwitch: return CreateCoordinateAnimRotarySwitch(r);
    case kQRP_Coordinate_KnobSlider: return CreateCoordinateKnobSlider(r);
    case kQRP_Coordinate_AnimSlider: return CreateCoordinateAnimSlider(r);
    case kQRP_Coordinate_AnimSlideSwitch: return CreateCoordinateAnimSlideSwitch(r);
    case kQRP_Coordinate_AnimToggleSwitch: return CreateCoordinateAnimToggleSwitch(r);
    case kQRP_Coordinate_AnimRadioButton: return CreateCoordinateAnimRadioButton(r);
    case kQRP_Coordinate_FontTextEdit: return CreateCoordinateFontTextEdit(r);
    case kQRP_Coordinate_DrawTextEdit: return CreateCoordinateDrawTextEdit(r);
    case kQRP_Coordinate_AnimMatrixMenu: return CreateCoordinateAnimMatrixMenu(r);
    case kQRP_Coordinate_DrawMatrixMenu: return CreateCoordinateDrawMatrixMenu(r);
    case kQRP_Coordinate_CustomControl: return CreateCoordinateCustomControl(r);
    default: return nullptr;
    }
}

// The control may be deleted in here, so the caller must not use its pointer afterwards without
// checking that the editor holds it.
void YGuiEditor::AddCoordinate(const QRP_Coordinate& r, YControl* control)
{
    if (!control)
        return;
    if (r.role == kQRP_CoordinateRole_Meter)
        AddVuMeter(control);
    else
        AddControl(control);
    // Tests the pane tree and not the result of the add call. The second light of a radio group
    // brings back a group that is already in the tree, and deleting it because it could not be
    // added twice would leave the editor with a dangling pointer.
    if (!HoldsPane(control))
        delete control;  // nowhere to go (no root view): the editor made it
}

YControl* YGuiEditor::CreateCoordinateBackground(const QRP_Coordinate& r)
{
    return NewFrontPicture(*this, r);
}

YControl* YGuiEditor::CreateCoordinateBitmapDisplay(const QRP_Coordinate& r)
{
    return NewFrontPicture(*this, r);
}

// The strip steps without the mouse rectangle, so the mouse fields of a display record have no
// effect.
YControl* YGuiEditor::CreateCoordinateAnimDisplay(const QRP_Coordinate& r)
{
    auto* c = new YAnimPicture(this, RectOf(r), r.tag);
    SetCoordinateFrontAnimBitmap(r, c);
    SetCoordinateBackBitmap(r, c);
    SetCoordinateBackColor(r, c);
    return c;
}

// Applies no bitmap or colour: the record yields a bare click area, and its picture has to come
// from another record, such as the background.
YControl* YGuiEditor::CreateCoordinatePushButton(const QRP_Coordinate& r)
{
    auto* c = new YClickButton(this, RectOf(r), r.tag);
    SetCoordinateMouseEnableRect(r, c);
    c->SetBroadcastType(kQRP_ClickButton_Press);
    return c;
}

YControl* YGuiEditor::CreateCoordinateAnimPushButton(const QRP_Coordinate& r)
{
    auto* c = NewStripControl<YAnimClickButton>(*this, r);
    c->SetBroadcastType(kQRP_ClickButton_Press);
    // One frame selects animation type 1; any other count, 0 included, selects 2.
    c->SetAnimationType(r.frameCount == 1 ? 1 : 2);
    return c;
}

YControl* YGuiEditor::CreateCoordinateAnimOnOffButton(const QRP_Coordinate& r)
{
    auto* c = NewStripControl<YAnimOnOffButton>(*this, r);
    // A strip of one or two frames follows the pointer; longer strips switch
    // at the release and show the pressed frames.
    switch (r.frameCount) {
    case 1:
        c->SetBroadcastType(3);
        c->SetAnimationType(1);
        break;
    case 2:
        c->SetBroadcastType(3);
        c->SetAnimationType(2);
        break;
    case 3:
        c->SetBroadcastType(9);
        c->SetAnimationType(3);
        break;
    // Takes four frames and more, but also a count of zero or below.
    default:
        c->SetBroadcastType(9);
        c->SetAnimationType(4);
        break;
    }
    return c;
}

YControl* YGuiEditor::CreateCoordinateAnimDial(const QRP_Coordinate& r)
{
    auto* c = NewStripControl<YAnimDial>(*this, r);
    SetCoordinateDialInfo(r, c);
    return c;
}

YControl* YGuiEditor::CreateCoordinateAnimRotarySwitch(const QRP_Coordinate& r)
{
    auto* c = NewStripControl<YAnimRotarySwitch>(*this, r);
    SetCoordinateDialInfo(r, c);
    return c;
}

// Follows the order of NewStripControl but can't use it, because the front bitmap here is a knob
// and not a strip of frames.
YControl* YGuiEditor::CreateCoordinateKnobSlider(const QRP_Coordinate& r)
{
    auto* c = new YKnobSlider(this, RectOf(r), r.tag);
    SetCoordinateMouseEnableRect(r, c);
    SetCoordinateFrontKnobBitmap(r, c);
    SetCoordinateBackBitmap(r, c);
    SetCoordinateBackColor(r, c);
    SetCoordinateSliderInfo(r, c);
    return c;
}

YControl* YGuiEditor::CreateCoordinateAnimSlider(const QRP_Coordinate& r)
{
    auto* c = NewStripControl<YAnimSlider>(*this, r);
    SetCoordinateSliderInfo(r, c);
    return c;
}

YControl* YGuiEditor::CreateCoordinateAnimSlideSwitch(const QRP_Coordinate& r)
{
    auto* c = NewStripControl<YAnimSlideSwitch>(*this, r);
    SetCoordinateSliderInfo(r, c);
    return c;
}

YControl* YGuiEditor::CreateCoordinateAnimToggleSwitch(const QRP_Coordinate& r)
{
    auto* c = NewStripControl<YAnimToggleSwitch>(*this, r);
    SetCoordinateToggleSwitchInfo(r, c);
    return c;
}

YControl* YGuiEditor::CreateCoordinateAnimRadioButton(const QRP_Coordinate& r)
{
    // The group of this tag, if an earlier record made one; other controls
    // with the tag are passed over.
    YMultiButton* group = nullptr;
    // Steps through the controls with this tag until one is a group. If a picture with the tag
    // sits at index 2 and the group at 5, the first lookup finds 2, the cast gives null, the
    // search resumes at 3 and finds 5. Moving start past the last find is what ends the loop;
    // without it the same picture would be found forever.
    for (long start = 0; !group;) {
        YControl* found = mControls.GetObjectByTag(r.tag, start);
        if (!found)
            break;
        group = dynamic_cast<YMultiButton*>(found);
        start = mControls.GetObjectIndex(found) + 1;
    }
    if (!group)
        group = new YMultiButton(this, r.tag);
    // The light takes its rectangle and look from this record and carries the group's tag, so a
    // matching tag alone does not identify a group. It is handed to the group under radioValue and
    // not returned: AddCoordinate sees the group only.
    auto* light = NewStripControl<YAnimOnOffButton>(*this, r);
    group->AddLightControl(r.radioValue, light);
    return group;
}

YControl* YGuiEditor::CreateCoordinateFontTextEdit(const QRP_Coordinate& r)
{
    auto* c = new YAsciiFontTextEdit(this, RectOf(r), r.tag);
    SetCoordinateMouseEnableRect(r, c);
    // This step also sets the text alignment, so there is no separate text colour step as in the
    // drawn text edit.
    SetCoordinateFrontFontBitmap(r, c);
    SetCoordinateBackBitmap(r, c);
    SetCoordinateBackColor(r, c);
    SetCoordinateTextEditInfo(r, c);
    return c;
}

YControl* YGuiEditor::CreateCoordinateDrawTextEdit(const QRP_Coordinate& r)
{
    auto* c = new YDrawTextEdit(this, RectOf(r), r.tag);
    SetCoordinateMouseEnableRect(r, c);
    SetCoordinateBackBitmap(r, c);
    SetCoordinateTextColor(r, c);
    SetCoordinateBackColor(r, c);
    SetCoordinateTextEditInfo(r, c);
    return c;
}

// Neither matrix-menu factory sets the items per column or the location; such menus keep the class
// defaults unless the editor sets them later.
YControl* YGuiEditor::CreateCoordinateAnimMatrixMenu(const QRP_Coordinate& r)
{
    return NewStripControl<YAnimMatrixMenu>(*this, r);
}

YControl* YGuiEditor::CreateCoordinateDrawMatrixMenu(const QRP_Coordinate& r)
{
    auto* c = new YDrawMatrixMenu(this, RectOf(r), r.tag);
    SetCoordinateMouseEnableRect(r, c);
    SetCoordinateBackBitmap(r, c);
    SetCoordinateTextColor(r, c);
    SetCoordinateBackColor(r, c);
    return c;
}

YControl* YGuiEditor::CreateCoordinateCustomControl(const QRP_Coordinate& r)
{
    return NewFrontPicture(*this, r);
}

void YGuiEditor::SetCoordinateMouseEnableRect(const QRP_Coordinate& r, YControl* control)
{
    // Both sizes must be non-zero; otherwise the control keeps the mouse rectangle it already has.
    // As in RectOf, the size is turned into edges: mouseX 4 with width 20 ends at 24.
    if (control && r.mouseWidth != 0 && r.mouseHeight != 0)
        control->SetMouseEnableRect(
            YRect{r.mouseX, r.mouseY, r.mouseX + r.mouseWidth, r.mouseY + r.mouseHeight});
}

// Fills the same slot as SetCoordinateBackBitmap, so a target should get one of the two;
// NewFrontPicture applies just this one.
void YGuiEditor::SetCoordinateFrontBitmap(const QRP_Coordinate& r, YDrawBack* draw)
{
    if (draw && r.frontBitmap)
        draw->SetBackBitmap(GetBitmap(r.frontBitmap), FrontOffset(r));
}

void YGuiEditor::SetCoordinateFrontAnimBitmap(const QRP_Coordinate& r, YDrawAnim* draw)
{
    // The frame height is the record's own height, so a control 40 high needs a strip whose frames
    // are 40 high.
    if (draw && r.frontBitmap)
        draw->SetAnimBitmap(GetBitmap(r.frontBitmap), r.frameCount, r.height, FrontOffset(r));
}

void YGuiEditor::SetCoordinateFrontKnobBitmap(const QRP_Coordinate& r, YDrawKnob* draw)
{
    if (draw && r.frontBitmap)
        draw->SetKnobBitmap(GetBitmap(r.frontBitmap), FrontOffset(r));
}

void YGuiEditor::SetCoordinateFrontFontBitmap(const QRP_Coordinate& r, YDrawAsciiFont* draw)
{
    // The glyph cell is glyphWidth by fontHeight, independent of the control's height.
    if (draw && r.frontBitmap)
        draw->SetAsciiFontBitmap(GetBitmap(r.frontBitmap), r.glyphWidth, r.fontHeight,
                                 AlignmentFlags(r.textAlignment), FrontOffset(r));
}

void YGuiEditor::SetCoordinateBackBitmap(const QRP_Coordinate& r, YDrawBack* draw)
{
    if (draw && r.backBitmap)
        draw->SetBackBitmap(GetBitmap(r.backBitmap), BackOffset(r));
}

// Colour, alignment and font size travel in one call, so a record that doesn't use a text colour
// leaves the control's alignment and font size alone too.
void YGuiEditor::SetCoordinateTextColor(const QRP_Coordinate& r, YDrawText* draw)
{
    if (draw && r.textColor.use)
        draw->SetTextInfo(ColorOf(r.textColor), AlignmentFlags(r.textAlignment), FontSizeCode(r.fontHeight), 0);
}

void YGuiEditor::SetCoordinateBackColor(const QRP_Coordinate& r, YDrawBack* draw)
{
    if (draw && r.backColor.use)
        draw->SetBackColor(ColorOf(r.backColor));
}

void YGuiEditor::SetCoordinateDialInfo(const QRP_Coordinate& r, YDial* dial)
{
    if (!dial)
        return;
    dial->SetMinMaxDegree(r.dialMinDegree, r.dialMaxDegree);
    dial->SetOrigin(r.dialOriginX, r.dialOriginY);
    // Direction 0 becomes 4 and any other value becomes 8.
    dial->SetDirection(r.dialDirection == 0 ? 4 : 8);
}

void YGuiEditor::SetCoordinateSliderInfo(const QRP_Coordinate& r, YSlider* slider)
{
    if (!slider)
        return;
    // The knob size is passed as a rectangle at the origin, so its right and bottom edges are the
    // width and height.
    slider->SetKnobSize(YRect{0, 0, r.sliderKnobWidth, r.sliderKnobHeight});
    slider->SetDirection(SliderDirection(r.sliderDirection));
}

void YGuiEditor::SetCoordinateToggleSwitchInfo(const QRP_Coordinate& r, YToggleSwitch* toggle)
{
    if (!toggle)
        return;
    toggle->SetBorder(r.toggleBorder1, r.toggleBorder2);
    // Toggle records use the same direction codes as slider records, so a change to
    // SliderDirection moves both.
    toggle->SetDirection(SliderDirection(r.toggleDirection));
}

void YGuiEditor::SetCoordinateTextEditInfo(const QRP_Coordinate& r, YTextEdit* edit)
{
    if (!edit)
        return;
    edit->SetEditMode(TextEditMode(r.textEditMode));
    // The text rectangle is set only when both sizes are non-zero; otherwise the control's own
    // stays.
    if (r.textWidth != 0 && r.textHeight != 0)
        edit->SetFontSize(YRect{r.textX, r.textY, r.textX + r.textWidth, r.textY + r.textHeight});
}
