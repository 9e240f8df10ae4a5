// A view of hidden value-text panes, one per control tag. On the editor's
// idle pass it shows the pane of the control being dragged, keeps it up for
// the hold time after the drag, and otherwise shows the hovered control's.
#pragma once

#include "framework/gui/YPane.h"

#include <vector>

// [main thread] all methods.
class YMultiTextView : public YView {
public:
    // Sources of the shown tag.
    enum : long {
        kSourceNone = 0,
        kSourceDragged = 1,
        kSourceHovered = 2,
    };

    YMultiTextView(YGuiEditor* editor, const YRect& rect) : YView(editor, rect) {}
    ~YMultiTextView() override = default;

    // The pane goes in hidden and deaf to the mouse.
    bool AddSubPane(YPane* pane) override;
    bool RemoveSubPane(YPane* pane) override;
    void Idle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

    long GetShownTag() const { return mShownTag; }
    // For views built on this one: how long a text stays after a drag (ms)
    // and when the current hold began (event time, ms).
    void SetHoldTime(long ms) { mHoldTime = ms; }
    long GetHoldTime() const { return mHoldTime; }
    void SetHoldStart(unsigned long time) { mHoldStart = time; }
    unsigned long GetHoldStart() const { return mHoldStart; }
    // The tag whose text a derived view has put up itself.
    void SetShownTag(long tag) { mShownTag = tag; }

private:
    bool HasTextPane(long tag) const;

    std::vector<YPane*> mTextPanes;  // the sub-panes, not owned
    long mShownTag = kQRP_DefaultTag;
    long mSource = kSourceNone;
    unsigned long mHoldStart = 0;
    long mHoldTime = 500;
};
