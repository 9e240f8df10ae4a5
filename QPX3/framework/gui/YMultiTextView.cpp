/*
 * Chooses on each idle pass which text pane to show, by matching pane tags with the tag of the
 * dragged or hovered control. Idle carries the shown tag, its source and the hold start from one
 * pass to the next.
 */
#include "framework/gui/YMultiTextView.h"

#include "framework/gui/YGuiEditor.h"

#include <algorithm>

bool YMultiTextView::AddSubPane(YPane* pane)
{
    if (!pane)
        return false;
    pane->SetMouseEnabled(false);
    pane->Hide();
    if (!YView::AddSubPane(pane))
        return false;
    mTextPanes.push_back(pane);
    return true;
}

bool YMultiTextView::RemoveSubPane(YPane* pane)
{
    // Dropped from the list first, so Idle no longer touches a pane that has left the view.
    mTextPanes.erase(std::remove(mTextPanes.begin(), mTextPanes.end(), pane), mTextPanes.end());
    return YView::RemoveSubPane(pane);
}

bool YMultiTextView::HasTextPane(long tag) const
{
    return std::any_of(mTextPanes.begin(), mTextPanes.end(), [&](YPane* p) { return p->GetTag() == tag; });
}

void YMultiTextView::Idle(YEvent*, const YPoint&, long, long, unsigned long time)
{
    YGuiEditor* editor = GetGuiEditor();
    YPane* dragged = editor ? editor->GetPaneByMouseDragged() : nullptr;
    YPane* hovered = editor ? editor->GetPaneByMouseOver() : nullptr;

    long candidate = mShownTag;
    long source;
    if (dragged) {
        candidate = dragged->GetTag();
        source = kSourceDragged;
    } else if (time > mHoldStart + static_cast<unsigned long>(std::max(0L, mHoldTime))) {
        candidate = hovered ? hovered->GetTag() : kQRP_DefaultTag;
        source = hovered ? kSourceHovered : kSourceNone;
    } else {
        source = hovered ? kSourceHovered : kSourceNone;
    }
    // A drag has just ended: its text stays up for the hold time.
    if (HasTextPane(mShownTag) && mSource == kSourceDragged && source != kSourceDragged) {
        candidate = mShownTag;
        mHoldStart = time;
    }
    if (candidate != mShownTag) {
        for (YPane* p : mTextPanes) {
            if (candidate != kQRP_DefaultTag && p->GetTag() == candidate)
                p->Show();
            else
                p->Hide();
        }
        WantUpdate(true);
    }
    mShownTag = candidate;
    // The stored source is no longer the drag after its first pass, so the hold starts just once.
    mSource = source;
}
