// The host side of the channel-strip editor for tests and benchmarks: a
// real effect answers the properties, bitmaps come from the build's
// generated resources.
#pragma once

#include "ZQ_DoDevaz/YChannel_StripEffect.h"
#include "ZQ_DoDevaz/YChannel_StripStorage.h"

#include "framework/gui/YEditorWrapper.h"
#include "framework/gui/YTextEdit.h"
#include "framework/linux/draw/YCairoBitmapImp.h"
#include "framework/linux/draw/YLinuxView.h"

#include <string>
#include <vector>

// The in-place text field: opens on request, closes with what the test typed.
struct CSTextField : YTextEditImp {
    std::string typed;
    bool open = false;
    void GetSize(YRect& rect) override { rect = YRect{0, 0, 0, 0}; }
    void SetText(const char* text) override { shown = text ? text : ""; }
    void GetText(char* text, long n) override
    {
        const std::string& t = open ? shown : typed;
        long i = 0;
        for (; i < n && i < long(t.size()); ++i)
            text[i] = t[size_t(i)];
        text[i] = 0;
    }
    bool TakeFocus(YEvent*, const YPoint&, long, long, unsigned long) override { return open = true; }
    bool LooseFocus(bool) override
    {
        const bool was = open;
        open = false;
        return was;
    }
    bool IsEdit() override { return open; }
    std::string shown;
};

struct CSWrapper : YEditorWrapper {
    YChannel_StripEffect* effect = nullptr;
    YLinuxView view;
    std::vector<long> notified;
    bool QRP_SetEffectProperty(long id, const void* data) override
    {
        return effect && effect->SetEffectProperty(id, data);
    }
    bool QRP_GetEffectProperty(long id, void* data) override { return effect && effect->GetEffectProperty(id, data); }
    void QRP_SetEffectParameter(long index, float value) override
    {
        if (!effect)
            return;
        effect->SetParameter(index, value);
        // As the plug-in's controller does: the value goes on to the device.
        YChannel_StripStorage* storage = effect->GetChannelStripStorage();
        if (storage && storage->GetMemAPI())
            storage->SetPrmToMemAPI(storage->QRPIndexToM7QIndex(index),
                                    uint32_t(storage->NormalizedToYLib(index, value) + 0.5f));
    }
    void QRP_NotifyParameterChange(long index) override { notified.push_back(index); }
    void QRP_SetSize(long, long) override {}
    void QRP_DoIdleStuff() override {}
    YBitmapImp* QRP_CreateBitmapImp(const char* name) override { return new YCairoBitmapImp(FBCS_RESOURCES, name); }
    YMatrixMenuImp* QRP_CreateMatrixMenuImp() override { return nullptr; }
    std::vector<CSTextField*> fields;  // owned by their text edits
    YTextEditImp* QRP_CreateTextEditImp() override
    {
        fields.push_back(new CSTextField);
        return fields.back();
    }
    void* QRP_GetNSView() override { return &view; }
};

