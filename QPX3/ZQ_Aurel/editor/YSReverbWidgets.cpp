/*
 * Builds the reverb editor's widgets and switches their artwork when the reverb type changes. Each
 * Create function allocates a widget, configures it and returns the raw pointer. ChangeType then
 * selects another type's picture by an offset into the bitmap, downwards for the read-out, menu,
 * button and meter and sideways for the slider, and requests a redraw. The offset is computed
 * afresh from the type number and not added to the last one, so types can follow each other in any
 * order. The about picture has no ChangeType; it draws its bitmap with two lines of text on top.
 */
#include "YSReverbWidgets.h"
#include "DrawOffsets.h"

#include "framework/gui/YCanvas.h"
#include "framework/gui/YEvent.h"
#include "framework/model/QRP_Text.h"

#include <cstring>

const char* const kAurelXFontName = "Arial";

// ---- YSReverbTextEdit ----

YSReverbTextEdit* YSReverbTextEdit::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* font,
                                           const char* chars, long width, long height, long flags,
                                           const YPoint& offset, long editMode)
{
    auto* edit = new YSReverbTextEdit(editor, rect, tag);
    edit->SetEditMode(editMode);
    edit->SetFontBitmap(font, chars, width, height, flags, offset);
    return edit;
}

// Uses one picture for the enabled and the disabled state, so the background stays the same in
// both. The point and step are kept because ChangeType works out its background offset from them;
// call this first, or that offset is zero for every type.
void YSReverbTextEdit::SetParaBoxBitmap(YBitmap* bitmap, const YPoint& point, long step)
{
    SetBackBitmap(bitmap, point);
    SetDisableBackBitmap(bitmap, point);
    mPicturePoint = point;
    mTypeStep = step;
}

void YSReverbTextEdit::ChangeType(long type)
{
    YDrawFont::QRP_DrawFont_DrawInfo info;
    GetFontDrawInfo(info);
    // The glyph sets of the types are stacked in the font bitmap, each as tall as all its glyphs
    // together: 14 glyphs of height 9 put type 2 at 252.
    const long glyphs = static_cast<long>(std::strlen(info.chars));
    SetFontOffset(*this, YPoint{0, glyphs * info.height * type});
    // Counts from the type 0 position: v = 30 with a step of 40 gives 110 for type 2.
    SetBackOffset(*this, YPoint{mPicturePoint.h, mPicturePoint.v + type * mTypeStep});
    WantUpdate(true);
}

// ---- YSReverbMatrixMenu ----

YSReverbMatrixMenu* YSReverbMatrixMenu::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                               long frames, long frameHeight, const YPoint& offset,
                                               long itemsPerColumn, long location)
{
    auto* menu = new YSReverbMatrixMenu(editor, rect, tag);
    menu->SetItemsPerColumn(itemsPerColumn);
    menu->SetLocation(location);
    menu->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return menu;
}

bool YSReverbMatrixMenu::MouseWheel(YEvent* event, const YPoint& point, long delta, unsigned long time)
{
    // Negating the delta reverses the direction and leaves the stepping itself to the base class.
    return YControl::MouseWheel(event, point, -delta, time);
}

// Moves the value by one step, down for the up keys and up for the down keys; page and arrow keys
// act alike. Other keys return false.
bool YSReverbMatrixMenu::KeyDown(YEvent*, char, long, long key, unsigned long)
{
    long step;
    if (key == kQRP_KeyPageUp || key == kQRP_KeyUp)
        step = -1;
    else if (key == kQRP_KeyPageDown || key == kQRP_KeyDown)
        step = 1;
    else
        return false;
    const float current = GetValue();
    float next = IncrementNormalizedValue(current, step, 1.0f);
    next = next < 0.0f ? 0.0f : next > 1.0f ? 1.0f : next;
    // At either end the limited value equals the current one, so nothing is broadcast and the key
    // counts as not handled.
    if (next == current)
        return false;
    BroadcastValueChanged(GetTag(), next);
    return true;
}

void YSReverbMatrixMenu::ChangeType(long type)
{
    // Type 0 uses the top strip, and each further type starts one strip height lower.
    SetAnimOffset(*this, YPoint{0, StripHeight(*this) * type});
    WantUpdate(true);
}

// ---- YSReverbAboutPicture ----

YSReverbAboutPicture::YSReverbAboutPicture(YGuiEditor* editor, const YRect& rect, long tag)
    : YBitmapPicture(editor, rect, tag), mVersionRect(rect), mSecondRect(rect)
{
}

YSReverbAboutPicture* YSReverbAboutPicture::Create(YGuiEditor* editor, const YRect& rect, long tag,
                                                   YBitmap* bitmap, const YPoint& offset, const char* version,
                                                   const YRect& versionRect, const char* second,
                                                   const YRect& secondRect, long fontSize, const YColor& color)
{
    auto* about = new YSReverbAboutPicture(editor, rect, tag);
    about->SetBackBitmap(bitmap, offset);
    about->SetString(version);
    about->SetTextSize(versionRect);
    about->SetCopyrightString(second);
    about->SetCopyrightTextSize(secondRect);
    about->SetFontPix(fontSize);
    about->SetFontColor(color);
    return about;
}

// The limit of 255 is one less than the array, which leaves its last byte for the terminator.
void YSReverbAboutPicture::SetString(const char* text) { QRP_CopyText(mVersion, 255, text); }

void YSReverbAboutPicture::SetCopyrightString(const char* text) { QRP_CopyText(mSecond, 255, text); }

// The rectangle comes in relative to the picture and is stored shifted by the picture's position:
// with the picture at left 100, 20 to 80 becomes 120 to 180. The shift is taken once, so after
// moving the picture this has to be called again.
void YSReverbAboutPicture::SetTextSize(const YRect& rect)
{
    YRect own;
    GetSize(own);
    mVersionRect = YRect{rect.left + own.left, rect.top + own.top, rect.right + own.left, rect.bottom + own.top};
}

void YSReverbAboutPicture::SetCopyrightTextSize(const YRect& rect)
{
    YRect own;
    GetSize(own);
    mSecondRect = YRect{rect.left + own.left, rect.top + own.top, rect.right + own.left, rect.bottom + own.top};
}

void YSReverbAboutPicture::Draw(YCanvas* canvas, unsigned long time)
{
    YBitmapPicture::Draw(canvas, time);
    // An empty version text suppresses the second line as well.
    if (!mVersion[0])
        return;
    canvas->SetFont(kAurelXFontName, mFontSize, 0);
    canvas->SetColor(mFontColor, 255);
    canvas->DrawText(mVersion, mVersionRect, 17);
    canvas->DrawText(mSecond, mSecondRect, 17);
}

// ---- YSReverbOnOffButton, YSReverbSlider, YSReverbVuMeter ----

YSReverbOnOffButton* YSReverbOnOffButton::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                                 long frames, long frameHeight, const YPoint& offset,
                                                 long animationType, long broadcastType)
{
    auto* b = new YSReverbOnOffButton(editor, rect, tag);
    b->SetBroadcastType(broadcastType);
    b->SetAnimationType(animationType);
    b->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return b;
}

void YSReverbOnOffButton::ChangeType(long type)
{
    SetAnimOffset(*this, YPoint{0, StripHeight(*this) * type});
    WantUpdate(true);
}

YSReverbSlider* YSReverbSlider::Create(YGuiEditor* editor, const YRect& rect, const YRect& knobRect, long tag,
                                       YBitmap* bitmap, long frames, long frameHeight, const YPoint& offset,
                                       long direction)
{
    auto* s = new YSReverbSlider(editor, rect, tag);
    s->SetDirection(direction);
    s->SetKnobSize(knobRect);
    s->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return s;
}

// The types lie side by side here, one widget width apart: a width of 24 puts type 2 at 48.
void YSReverbSlider::ChangeType(long type)
{
    YRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    SetAnimOffset(*this, YPoint{type * (r.right - r.left), 0});
    WantUpdate(true);
}

YSReverbVuMeter* YSReverbVuMeter::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                         long frames, long frameHeight, const YPoint& offset)
{
    auto* m = new YSReverbVuMeter(editor, rect, tag);
    m->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return m;
}

void YSReverbVuMeter::ChangeType(long type)
{
    SetAnimOffset(*this, YPoint{0, StripHeight(*this) * type});
    WantUpdate(true);
}
