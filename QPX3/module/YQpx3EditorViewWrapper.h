// The plug-in's editor view: the framework editor (owned) inside a frame of
// the GUI toolkit with one hosting control, driven by a 20 ms timer (mouse
// drags, idle, redraws). It answers the host's parameter lookup under the
// mouse and passes the editor's requests to the controller.
//
// The view record's cursor changes go to the host's window as they are made
// (warps, hides and shows, the cursor kind), and the framework's tooltips
// and file panels reach the host through the platform's presenter.
//
// Threads: host main thread only (drawing, events, timer).
#pragma once

#include "module/YQpx3ControllerWrapper.h"

#include "sdk/component/qpxguieditor.h"

#include "framework/gui/YEditorWrapper.h"
#include "framework/linux/draw/YLinuxView.h"

#include "gui/ccontrol.h"

#include <vector>

class YGuiEditor;
class YQpx3ControlWrapper;
class YQpx3TextFieldPresenter;

namespace Ostrel {
namespace Qpx {
// The host's question "which parameter is under the mouse".
class IParameterFinder : public FUnknown {
public:
    // 0 with id set when a parameter is there; 1 otherwise.
    virtual ResultCode findParameter(int32 x, int32 y, ParamID& id) = 0;
    QPX_INTERFACE_IID(IParameterFinder)
};
} // namespace Qpx
} // namespace Ostrel

class YQpx3EditorViewWrapper : public Ostrel::Qpx::QPXGUIEditor,
                               public Ostrel::Qpx::IParameterFinder,
                               public QPXGUI::CControlListener,
                               public YEditorWrapper,
                               public YQpx3DependentView,
                               private YLinuxCursorSink,
                               private YLinuxTooltipPresenter {
public:
    enum { kEditorIdleRate = 20 };  // milliseconds

    // windowRef: the host's window handle (QRP_GetWindowRef).
    explicit YQpx3EditorViewWrapper(YQpx3ControllerWrapper* controller, void* windowRef = nullptr);
    ~YQpx3EditorViewWrapper() override;

    virtual void SetGuiEditor(YGuiEditor* editor);
    virtual YGuiEditor* GetGuiEditor() const { return guiEditor; }

    // Frame, hosting control, editor open; false when a frame exists already.
    bool open(void* parent) override;
    void close() override;
    Ostrel::ResultCode isPlatformTypeSupported(const Ostrel::char8* type) override;
    Ostrel::ResultCode onFocus(bool state) override;
    Ostrel::ResultCode queryInterface(const Ostrel::TUID _iid, void** obj) override;
    Ostrel::uint32 addRef() override { return QPXGUIEditor::addRef(); }
    Ostrel::uint32 release() override { return QPXGUIEditor::release(); }
    Ostrel::ResultCode findParameter(Ostrel::int32 x, Ostrel::int32 y, Ostrel::Qpx::ParamID& id) override;
    int32_t notify(QPXGUI::CBaseObject* sender, const char* message) override;

    // CControlListener: the hosting control reports nothing.
    void valueChanged(QPXGUI::CControl*) override {}
    void controlBeginEdit(QPXGUI::CControl*) override {}
    void controlEndEdit(QPXGUI::CControl*) override {}

    // YEditorWrapper.
    bool QRP_SetEffectProperty(long id, const void* data) override;
    bool QRP_GetEffectProperty(long id, void* data) override;
    void QRP_SetEffectParameter(long index, float value) override;
    void QRP_NotifyParameterChange(long index) override;
    void QRP_SetSize(long width, long height) override;
    void QRP_DoIdleStuff() override {}
    YBitmapImp* QRP_CreateBitmapImp(const char* name) override;
    YMatrixMenuImp* QRP_CreateMatrixMenuImp() override;
    YTextEditImp* QRP_CreateTextEditImp() override;
    void* QRP_GetWindowRef() { return windowRef; }
    // The view record the framework's back-ends read (null without frame).
    void* QRP_GetNSView() override { return frame ? &viewRecord : nullptr; }

    // YQpx3DependentView.
    void update(Ostrel::Qpx::ParamID, Ostrel::Qpx::ParamValue) override {}
    void SetPluginPower(bool state) override;
    void DeviceParameterChanged(const void* record) override;

    void EndEditAll();

    // [hosting control] The view record filled with a point and the toolkit's
    // button bits, and the framework's clock.
    YLinuxView& FillViewRecord(const QPXGUI::CPoint& where, long toolkitButtons);
    unsigned long Now() const;
    YQpx3ControlWrapper* GetHostingControl() const { return control; }
    // The frame's native view (an NSView), null while closed.
    void* GetPlatformView() const;
    // The editor's text fields, whose keys the timer may have to deliver.
    void AddTextField(YQpx3TextFieldPresenter* field);
    void RemoveTextField(YQpx3TextFieldPresenter* field);
    YQpx3ControllerWrapper* GetControllerWrapper() const { return owner; }
    bool GetPluginPower() const { return pluginPower; }

protected:
    // The control's parameter index under (x, y); false when none.
    bool hitParameter(Ostrel::int32 x, Ostrel::int32 y, long& index);

private:
    void onTimer();

    // YLinuxCursorSink: global points are the host window's coordinates.
    void CursorKindChanged(long kind) override;
    void CursorHidden() override;
    void CursorShown() override;
    void CursorWarped(const YPoint& global) override;
    // YLinuxTooltipPresenter.
    void ShowTooltip(const char* text, const YPoint& global) override;
    void HideTooltip() override;
    void releaseCursor();

    YQpx3ControllerWrapper* owner;  // the controller (counted by the base)
    void* windowRef;
    YGuiEditor* guiEditor = nullptr;  // owned
    YQpx3ControlWrapper* control = nullptr;
    bool pluginPower = true;
    YLinuxView viewRecord;
    std::vector<YQpx3TextFieldPresenter*> textFields;  // not owned
    long cursorHides = 0;     // hides not yet shown again
    bool tooltipShown = false;
};
