// The edit controller base: parameters, their values and texts, the editor
// view, and the user's edits passed to the host's component handler.
#pragma once

#include "sdk/base/qpx/ieditcontroller.h"
#include "sdk/component/componentbase.h"
#include "sdk/component/interfaces/icomponenthandler.h"
#include "sdk/component/interfaces/ieditcontroller2.h"
#include "sdk/component/parametercontainer.h"

namespace Ostrel {
namespace Qpx {

class EditorView;

class EditController : public ComponentBase, public IEditController, public IEditController2 {
public:
    EditController() = default;

    ResultCode initialize(FUnknown* context) override;
    // Releases the parameters and both handlers, then ComponentBase::terminate.
    ResultCode terminate() override;

    ResultCode setComponentState(IBStream* state) override;
    ResultCode setState(IBStream* state) override;
    ResultCode getState(IBStream* state) override;
    int32 getParameterCount() override;
    ResultCode getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    ResultCode getParamStringByValue(ParamID id, ParamValue valueNormalized, char16* string) override;
    ResultCode getParamValueByString(ParamID id, char16* string, ParamValue& valueNormalized) override;
    // Without such a parameter the value comes back unchanged.
    ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    // 0 for an id no parameter has.
    ParamValue getParamNormalized(ParamID id) override;
    // resultOk whether or not the value changed; resultFalse for an unknown id.
    ResultCode setParamNormalized(ParamID id, ParamValue value) override;
    // Holds the handler and, when it offers one, its IComponentHandler2.
    ResultCode setComponentHandler(IComponentHandler* handler) override;
    IPlugView* createView(const char8* name) override;

    ResultCode setKnobMode(int32 mode) override;
    ResultCode openHelp(bool onlyCheck) override;
    ResultCode openAboutBox(bool onlyCheck) override;

    // Passed to the component handler; resultFalse without one.
    virtual ResultCode beginEdit(ParamID id);
    virtual ResultCode performEdit(ParamID id, ParamValue valueNormalized);
    virtual ResultCode endEdit(ParamID id);
    // Passed to the second component handler; notImplemented without one.
    virtual ResultCode startGroupEdit();
    virtual ResultCode finishGroupEdit();
    // Hooks for the module controllers, called by their editor views.
    virtual void editorDestroyed(EditorView* editor);
    virtual void editorAttached(EditorView* editor);
    virtual void editorRemoved(EditorView* editor);
    // Every per-id operation finds its parameter here.
    virtual Parameter* getParameterObject(ParamID id);
    virtual ResultCode getParameterInfoByTag(ParamID id, ParameterInfo& info);
    virtual ResultCode setDirty(bool state);
    virtual ResultCode requestOpenEditor(const char8* name = "editor");

    IComponentHandler* getComponentHandler() const { return componentHandler; }
    IComponentHandler2* getComponentHandler2() const { return componentHandler2; }

    // The host's knob mode, shared by every controller of the module.
    static int32 getHostKnobMode() { return hostKnobMode; }

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_FOBJECT_REFCOUNT
    QPX_OBJECT_TYPE(EditController, ComponentBase, "EditController")

protected:
    IComponentHandler* componentHandler = nullptr;
    IComponentHandler2* componentHandler2 = nullptr;
    ParameterContainer parameters;

    static int32 hostKnobMode;
};

} // namespace Qpx
} // namespace Ostrel
