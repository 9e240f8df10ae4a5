// Type-following variants of the framework widgets used by the reverb
// editor: the parameter read-out, the zoom-range menu, the about screen and
// the on/off button, slider and meter. GUI thread only.
#pragma once

#include "YSReverbControls.h"

#include "framework/gui/YButton.h"
#include "framework/gui/YMatrixMenu.h"
#include "framework/gui/YPicture.h"
#include "framework/gui/YSlider.h"
#include "framework/gui/YTextEdit.h"
#include "framework/gui/YVuMeter.h"

// The font of the reverb controls' texts.
extern const char* const kAurelXFontName;

// A parameter read-out in the parameter box: a bitmap font over the part of
// the box picture under it.
class YSReverbTextEdit : public YFontTextEdit, public YSReverbType {
public:
    using YFontTextEdit::YFontTextEdit;
    static YSReverbTextEdit* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* font, const char* chars,
                                    long width, long height, long flags, const YPoint& offset, long editMode);

    virtual void SetParaBoxBitmap(YBitmap* bitmap, const YPoint& point, long step);
    void ChangeType(long type) override;

private:
    YPoint mPicturePoint = {0, 0};
    long mTypeStep = 0;
};

// The zoom-range menu; the wheel runs the other way round (up = shorter).
class YSReverbMatrixMenu : public YAnimMatrixMenu, public YSReverbType {
public:
    using YAnimMatrixMenu::YAnimMatrixMenu;
    static YSReverbMatrixMenu* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                                      long frameHeight, const YPoint& offset, long itemsPerColumn, long location);

    bool MouseWheel(YEvent* event, const YPoint& point, long delta, unsigned long time) override;
    bool KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    void ChangeType(long type) override;
};

// The about screen: a picture with a version line and a second line.
class YSReverbAboutPicture : public YBitmapPicture {
public:
    YSReverbAboutPicture(YGuiEditor* editor, const YRect& rect, long tag);
    static YSReverbAboutPicture* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                        const YPoint& offset, const char* version, const YRect& versionRect,
                                        const char* second, const YRect& secondRect, long fontSize,
                                        const YColor& color);

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override { Draw(canvas, time); }

    virtual void SetString(const char* text);
    virtual void SetTextSize(const YRect& rect);
    virtual void SetCopyrightString(const char* text);
    virtual void SetCopyrightTextSize(const YRect& rect);
    virtual void SetFontPix(long size) { mFontSize = size; }
    virtual void SetFontColor(const YColor& color) { mFontColor = color; }

    const char* GetString() const { return mVersion; }
    const char* GetCopyrightString() const { return mSecond; }

private:
    char mVersion[256] = {};
    YRect mVersionRect;
    char mSecond[256] = {};
    YRect mSecondRect;
    long mFontSize = 9;
    YColor mFontColor = {255, 255, 255, 0};
};

class YSReverbOnOffButton : public YAnimOnOffButton, public YSReverbType {
public:
    using YAnimOnOffButton::YAnimOnOffButton;
    static YSReverbOnOffButton* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                                       long frameHeight, const YPoint& offset, long animationType,
                                       long broadcastType);
    void ChangeType(long type) override;
};

class YSReverbSlider : public YAnimSlider, public YSReverbType {
public:
    using YAnimSlider::YAnimSlider;
    static YSReverbSlider* Create(YGuiEditor* editor, const YRect& rect, const YRect& knobRect, long tag,
                                  YBitmap* bitmap, long frames, long frameHeight, const YPoint& offset,
                                  long direction);
    void ChangeType(long type) override;
};

class YSReverbVuMeter : public YAnimVuMeter, public YSReverbType {
public:
    using YAnimVuMeter::YAnimVuMeter;
    static YSReverbVuMeter* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                                   long frameHeight, const YPoint& offset);
    void ChangeType(long type) override;
};
