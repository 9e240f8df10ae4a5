// The channel-strip editor over a real effect (storage, core, spot-data
// manager), its bitmaps from the build's resource folder, drawn by the
// Cairo canvas, driven by scripted events with a manual clock.
#pragma once

#include "CSWrapper.h"
#include "PixelImage.h"

#include "ZQ_DoDevaz/YChannel_StripEffect.h"
#include "ZQ_DoDevaz/YChannel_StripStorage.h"
#include "ZQ_DoDevaz/editor/YChannel_StripEditor.h"

#include "framework/linux/draw/YCairoBitmapImp.h"
#include "framework/linux/draw/YLinuxEventImp.h"
#include "framework/linux/draw/YLinuxView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A manual clock and scripted input through the Linux event back-end.
class CSEditorTest : public ::testing::Test {
protected:
    explicit CSEditorTest(bool mono = false) : effect(CreateChannelStripEffect(nullptr))
    {
        wrapper.effect = effect;
        // The device is there (no memory is bound, but the editor is live).
        effect->GetChannelStripStorage()->SetAvailable(true);
        editor = std::make_unique<YChannel_StripEditor>(&wrapper, mono);
        editor->DoOpen(kQRP_Point00);
    }
    ~CSEditorTest() override
    {
        editor->DoClose();
        editor.reset();
        effect->DoDispose();
        delete effect;
    }

    YParameterStorageBase& storage() { return *effect->GetParameterStorage(); }
    void Set(long index, float normalised) { editor->SetEffectParameter(index, normalised); }
    // One idle tick at the given clock time.
    void Idle(unsigned long time, YPoint mouse = {0, 0})
    {
        now = time;
        wrapper.view.mouse = mouse;
        YLinuxEventImp imp(&wrapper.view);
        YEvent e(&imp);
        editor->DoIdle(&e, mouse, 0, 0, time);
    }
    bool Down(YPoint p, long modifiers = 0)
    {
        wrapper.view.mouse = p;
        YLinuxEventImp imp(&wrapper.view);
        YEvent e(&imp);
        return editor->DoMouseDown(&e, p, kQRP_ButtonPrimary, modifiers, now);
    }
    bool Drag(YPoint p, long modifiers = 0)
    {
        wrapper.view.mouse = p;
        YLinuxEventImp imp(&wrapper.view);
        YEvent e(&imp);
        return editor->DoMouseDragged(&e, p, kQRP_ButtonPrimary, modifiers, now);
    }
    bool Up(YPoint p)
    {
        YLinuxEventImp imp(&wrapper.view);
        YEvent e(&imp);
        return editor->DoMouseUp(&e, p, 0, 0, now);
    }
    // The mouse moves there (an idle tick sees it), then the wheel turns.
    bool Wheel(YPoint p, long delta)
    {
        Idle(now, p);
        wrapper.view.mouse = p;
        YLinuxEventImp imp(&wrapper.view);
        YEvent e(&imp);
        return editor->DoMouseWheel(&e, p, delta, now);
    }
    std::unique_ptr<PixelImage> Render()
    {
        auto img = std::make_unique<PixelImage>(kCS_EditorWidth, kCS_EditorHeight);
        editor->WantUpdate(true);
        editor->DoUpdate(img->canvas.get(), now, kQRP_Rect0000);
        return img;
    }

    YChannel_StripEffect* effect;
    CSWrapper wrapper;
    std::unique_ptr<YChannel_StripEditor> editor;
    unsigned long now = 1000;
};

inline YRect RectOf(const YPane* pane)
{
    YRect r;
    pane->GetSize(r);
    return r;
}
