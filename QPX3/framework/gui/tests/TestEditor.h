// An editor wrapper with a manual effect side (storage, meters) and an editor
// whose Open builds what a test hands it.
#pragma once

#include "RecordingCanvasImp.h"
#include "TestStorage.h"
#include "framework/gui/YGuiEditor.h"
#include "framework/model/YVuBuffer.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class TestWrapper : public YEditorWrapper {
public:
    // Both pointers are borrowed from the test. Null means the effect offers no such object, and
    // the editor's query for it fails.
    YParameterStorageBase* storage = nullptr;
    YVuBuffer* vu = nullptr;
    // Values handed to the host, in order and with repeats, so tests can also see when nothing or
    // too much was sent.
    std::vector<std::pair<long, float>> sent;
    std::vector<std::string> bitmapsMade;
    std::vector<std::pair<long, long>> sizes;
    void* view = nullptr;

    bool QRP_SetEffectProperty(long, const void*) override { return false; }
    // The caller passes the address of a pointer of the matching type. It is written only when the
    // answer is true and stays untouched otherwise.
    bool QRP_GetEffectProperty(long id, void* data) override
    {
        if (id == kQRP_EffectProperty_ParameterStorage && storage) {
            *static_cast<YParameterStorageBase**>(data) = storage;
            return true;
        }
        if (id == kQRP_EffectProperty_VuBuffer && vu) {
            *static_cast<YVuBuffer**>(data) = vu;
            return true;
        }
        return false;
    }
    // Just records; the storage is not changed from here.
    void QRP_SetEffectParameter(long index, float value) override { sent.emplace_back(index, value); }
    void QRP_NotifyParameterChange(long) override {}
    void QRP_SetSize(long w, long h) override { sizes.emplace_back(w, h); }
    void QRP_DoIdleStuff() override {}
    // Sizes of named bitmaps; others are 10 x 10.
    std::map<std::string, std::pair<long, long>> bitmapSizes;
    YBitmapImp* QRP_CreateBitmapImp(const char* name) override
    {
        // Logged on every request, before the size lookup, so a test can count how often a bitmap
        // is really made.
        bitmapsMade.push_back(name);
        auto size = bitmapSizes.find(name);
        if (size != bitmapSizes.end())
            return new FakeBitmapImp(name, size->second.first, size->second.second);
        return new FakeBitmapImp(name);
    }
    // There is no back-end for menus or text edits, so code under test has to cope with null here.
    YMatrixMenuImp* QRP_CreateMatrixMenuImp() override { return nullptr; }
    YTextEditImp* QRP_CreateTextEditImp() override { return nullptr; }
    void* QRP_GetNSView() override { return view; }
};

class TestEditor : public YGuiEditor {
public:
    using YGuiEditor::YGuiEditor;
    std::function<void(TestEditor&)> build;
    std::vector<std::string> hooks;
    std::vector<long> pushedWhileOpening;

    void Open() override
    {
        // Calling an empty std::function throws, so an editor without a build function opens with
        // no panes.
        if (build)
            build(*this);
    }
    void SetParameter(long index, float value) override
    {
        // Notes the index while the editor does not yet count as open, then passes the value on,
        // so the controls still receive it.
        if (!IsOpen())
            pushedWhileOpening.push_back(index);
        YGuiEditor::SetParameter(index, value);
    }
    bool MouseWheel(YEvent*, const YPoint&, long, unsigned long) override
    {
        // Shows that the event got as far as the editor's own handler; returning false leaves it
        // unhandled.
        hooks.push_back("wheel");
        return false;
    }
    bool KeyDown(YEvent*, char, long, long, unsigned long) override
    {
        hooks.push_back("key");
        return false;
    }
};

// A control that logs what reaches it; its answers are set by the test.
class ProbeControl : public YControl {
public:
    // Several probes can share one log, which shows the order of events across controls. The log
    // is not owned and must outlive the probe.
    ProbeControl(YGuiEditor* editor, const YRect& r, long tag, std::vector<std::string>* log, std::string name)
        : YControl(editor, r, tag), mLog(log), mName(std::move(name))
    {
    }
    bool takesFocus = false;
    bool takesWheel = false;
    bool takesKeys = false;
    int setValues = 0;
    // Optional answers to press and drag; left empty, the probe accepts both.
    std::function<bool()> onDown, onDrag;

    void SetValue(float v) override
    {
        // Counts calls, even those that repeat the value already held.
        ++setValues;
        YControl::SetValue(v);
    }
    bool MouseDown(YEvent*, const YPoint&, long, long, unsigned long) override
    {
        // The line is written before the callback runs, so whatever the callback causes is logged
        // after it.
        mLog->push_back(mName + " down");
        return onDown ? onDown() : true;
    }
    bool MouseDragged(YEvent*, const YPoint&, long, long, unsigned long) override
    {
        mLog->push_back(mName + " drag");
        return onDrag ? onDrag() : true;
    }
    bool MouseUp(YEvent*, const YPoint&, long, long, unsigned long) override
    {
        mLog->push_back(mName + " up");
        return true;
    }
    bool MouseWheel(YEvent*, const YPoint&, long, unsigned long) override
    {
        mLog->push_back(mName + " wheel");
        return takesWheel;
    }
    bool KeyDown(YEvent*, char, long, long, unsigned long) override
    {
        mLog->push_back(mName + " key");
        return takesKeys;
    }
    bool TakeFocus(YEvent*, const YPoint&, long, long, unsigned long) override { return takesFocus; }
    bool LooseFocus(bool commit) override
    {
        // The plus sign marks a focus loss that commits, so tests can tell it from a cancelled
        // one.
        mLog->push_back(mName + (commit ? " loose+" : " loose"));
        return false;
    }
    void BeginMouseOver(YEvent*, const YPoint&, long, long, unsigned long) override { mLog->push_back(mName + " enter"); }
    void EndMouseOver(YEvent*, const YPoint&, long, long, unsigned long) override { mLog->push_back(mName + " leave"); }
    void Draw(YCanvas* c, unsigned long) override
    {
        // Fills its own rectangle, so a drawn probe can be recognised in a recorded log by its
        // position.
        YRect r;
        GetSize(r);
        c->FillRect(r);
    }

private:
    std::vector<std::string>* mLog;
    std::string mName;
};
