// An open editor whose effect side keeps what the controls send, driven by
// scripted gestures on a manual clock, and a recording canvas to see which
// strip frame a widget shows.
#pragma once

#include "FakeEventImp.h"
#include "RecordingCanvasImp.h"
#include "TestEditor.h"
#include "TestStorage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// A wrapper whose effect side keeps what it is sent.
template <class Wrapper>
class StoringWrapperOf : public Wrapper {
public:
    void QRP_SetEffectParameter(long index, float value) override
    {
        Wrapper::QRP_SetEffectParameter(index, value);
        if (this->storage)
            this->storage->SetNormalizedValue(index, value);
    }
};
using StoringWrapper = StoringWrapperOf<TestWrapper>;

// Builds the panes in the editor's Open; the root view covers 200 x 200.
template <typename Build>
void OpenBuilding(TestEditor& editor, Build build)
{
    editor.build = [build](TestEditor& e) { build(e); };
    editor.DoOpen(kQRP_Point00);
    editor.GetRootView()->SetSize(YRect{0, 0, 200, 200});
}

// The values sent to the effect for one parameter, in order.
inline std::vector<float> SentFor(const TestWrapper& wrapper, long tag)
{
    std::vector<float> values;
    for (const auto& s : wrapper.sent)
        if (s.first == tag)
            values.push_back(s.second);
    return values;
}

struct WidgetEditor : ::testing::Test {
    explicit WidgetEditor(long parameters = 8) : storage(parameters) { wrapper.storage = &storage; }

    template <typename Build>
    void Open(Build build)
    {
        OpenBuilding(editor, build);
    }
    bool Down(YPoint p, long modifiers = 0)
    {
        imp.buttons = kQRP_ButtonPrimary;
        return editor.DoMouseDown(&event, p, kQRP_ButtonPrimary, modifiers, now);
    }
    bool Drag(YPoint p) { return editor.DoMouseDragged(&event, p, kQRP_ButtonPrimary, 0, now); }
    bool Up(YPoint p)
    {
        imp.buttons = 0;
        return editor.DoMouseUp(&event, p, 0, 0, now);
    }
    void Idle(YPoint p = {-1, -1}) { editor.DoIdle(&event, p, imp.buttons, 0, now); }
    std::vector<float> Sent(long tag) const { return SentFor(wrapper, tag); }
    std::vector<float> TakeSent(long tag)
    {
        std::vector<float> values = Sent(tag);
        wrapper.sent.clear();
        return values;
    }

    TestStorage storage;
    StoringWrapper wrapper;
    TestEditor editor{&wrapper};
    FakeEventImp imp;
    YEvent event{&imp};
    unsigned long now = 1000;
};

// Draws one pane and answers the strip frames it copied (source top / frame
// height), in drawing order.
inline std::vector<long> FramesDrawn(YPane* pane, long frameHeight)
{
    RecordingCanvasImp imp;
    YOnscreenCanvas canvas(&imp);
    pane->DoDraw(&canvas, 0);
    std::vector<long> frames;
    for (const std::string& line : imp.Log()) {
        if (line.rfind("bitmap", 0) != 0)
            continue;
        long x = 0, y = 0;
        const size_t at = line.find('@');
        if (at != std::string::npos && std::sscanf(line.c_str() + at + 1, "%ld,%ld", &x, &y) == 2)
            frames.push_back(y / frameHeight);
    }
    return frames;
}

inline long FrameDrawn(YPane* pane, long frameHeight)
{
    const std::vector<long> frames = FramesDrawn(pane, frameHeight);
    return frames.empty() ? -1 : frames.back();
}
