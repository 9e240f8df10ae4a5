// A handle of the reverb graph: a small picture with a value read-out on a
// track beside the graph. It follows its parameter and, when dragged, turns
// its position back into a parameter index through the display model.
// GUI thread only.
#pragma once

#include "framework/gui/YControl.h"
#include "framework/gui/YDrawMixins.h"

class RevShape;
class YSReverbGraph;

class YSReverbKnob : public YControl, public YDrawAnim, public YDrawFont {
public:
    // Registers itself with the graph.
    YSReverbKnob(YGuiEditor* editor, const YRect& rect, long tag, RevShape& shape, YSReverbGraph* graph);
    static YSReverbKnob* Create(YGuiEditor* editor, const YRect& rect, long tag, RevShape& shape,
                                YSReverbGraph* graph, const YRect& handle, const YPoint& cursor,
                                const YPoint& trackStart, const YPoint& trackEnd, const YRect& text,
                                YBitmap* bitmap, long frames, long frameHeight, const YPoint& offset,
                                YBitmap* font, const char* chars, long charWidth, long charHeight, long align,
                                const YPoint& fontOffset);

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override { Draw(canvas, time); }
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool HitTest(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

    virtual void SetKnobSize(const YRect& handle, const YPoint& cursor, const YPoint& trackStart,
                             const YPoint& trackEnd);
    virtual void SetFontSize(const YRect& text) { mText = text; }
    // Relative to the shared rectangle.
    virtual void GetKnobSize(YRect& rect);
    virtual void GetCursorPos(YPoint& point);
    virtual bool IsEnabled();

private:
    YPoint SharedOrigin() const;

    RevShape& mShape;
    YSReverbGraph* mGraph;
    YRect mHandle = {0, 0, 0, 0};
    YPoint mCursor = {0, 0};
    YPoint mTrackStart = {0, 0};
    YPoint mTrackEnd = {0, 0};
    YRect mText = {0, 0, 0, 0};
    YPoint mDragStart = {0, 0};
    YPoint mMouseStart = {0, 0};
    YPoint mLastMouse = {0, 0};
};
