// A view that belongs to an edit controller and tells it of its attach,
// removal and destruction.
#pragma once

#include "sdk/component/pluginview.h"

namespace Ostrel {
namespace Qpx {

class EditController;

class EditorView : public CPluginView {
public:
    // Holds one reference to the controller (when given).
    EditorView(EditController* controller, ViewRect* size = nullptr);
    // Tells the controller (editorDestroyed), then releases it.
    ~EditorView() override;

    EditController* getController() const { return controller; }

    void attachedToParent() override;
    void removedFromParent() override;

protected:
    EditController* controller;
};

} // namespace Qpx
} // namespace Ostrel
