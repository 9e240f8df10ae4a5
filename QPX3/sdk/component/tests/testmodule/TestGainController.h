// The edit controller of the test module.
#pragma once

#include "TestGainState.h"

#include "sdk/component/editcontrollerex1.h"

namespace testgain {

class TestGainController : public Qpx::EditControllerEx1 {
public:
    TestGainController();
    ~TestGainController() override;

    static FUnknown* createInstance(void*);

    ResultCode initialize(FUnknown* context) override;
    ResultCode terminate() override;
    ResultCode receiveText(const char8* text) override;
    // The processor's state sets the parameters.
    ResultCode setComponentState(IBStream* state) override;
    // The controller's own state: the editor's size.
    ResultCode setState(IBStream* state) override;
    ResultCode getState(IBStream* state) override;
    IPlugView* createView(const char8* name) override;
    void editorAttached(Qpx::EditorView* editor) override;
    void editorRemoved(Qpx::EditorView* editor) override;
    void editorDestroyed(Qpx::EditorView* editor) override;

    // The editor's size, kept in the controller's state.
    int32 editorWidth = kEditorWidth;
    int32 editorHeight = kEditorHeight;
};

} // namespace testgain
