// The effect's and the editor's host inside an editor library: owns the
// effect and the GUI editor, hands the editor Qt back-ends, and sends a
// changed parameter to the parameter memory through the host widget (or
// keeps it local when it has no device address).
#pragma once

#include "framework/gui/YEditorWrapper.h"
#include "framework/gui/YGuiEditor.h"
#include "framework/model/YEffect.h"

class HmxEditor;
class HmxStorageAccess;

// [main thread] all methods.
class YM7QWrapper : public YEffectWrapper, public YEditorWrapper {
public:
    explicit YM7QWrapper(HmxEditor* host) : mHost(host) {}
    ~YM7QWrapper() override;
    YM7QWrapper(const YM7QWrapper&) = delete;
    YM7QWrapper& operator=(const YM7QWrapper&) = delete;

    // YEffectWrapper
    bool QRP_SetEditorProperty(long id, const void* data) override;
    bool QRP_GetEditorProperty(long id, void* data) override;
    void QRP_ParameterInfoChanged(long) override {}
    long QRP_GetTimeInfo(QRP_TimeInfo& info) override;
    long QRP_GetHostInfo(QRP_HostInfo&) override { return 999; }
    bool QRP_GetPluginFolder(YFileSpec&) override { return false; }

    // YEditorWrapper
    bool QRP_SetEffectProperty(long id, const void* data) override;
    bool QRP_GetEffectProperty(long id, void* data) override;
    void QRP_SetEffectParameter(long index, float value) override;
    void QRP_NotifyParameterChange(long) override {}
    void QRP_SetSize(long, long) override {}
    void QRP_DoIdleStuff() override {}
    YBitmapImp* QRP_CreateBitmapImp(const char* name) override;
    YMatrixMenuImp* QRP_CreateMatrixMenuImp() override;
    YTextEditImp* QRP_CreateTextEditImp() override;
    void* QRP_GetNSView() override { return nullptr; }
    void* QRP_GetWindowRef() { return nullptr; }

    // Replacing one disposes of and deletes the one before.
    void SetEffect(YEffect* effect);
    void SetParameterStorage(HmxStorageAccess* storage) { mStorage = storage; }
    void SetGuiEditor(YGuiEditor* editor);
    YEffect* GetEffect() const { return mEffect; }
    HmxStorageAccess* GetParameterStorage() const { return mStorage; }
    YGuiEditor* GetGuiEditor() const { return mEditor; }

private:
    HmxEditor* mHost;
    YEffect* mEffect = nullptr;           // owned
    HmxStorageAccess* mStorage = nullptr;  // the effect owns it
    YGuiEditor* mEditor = nullptr;        // owned
};
