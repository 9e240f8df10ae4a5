/*
 * Ties a view to its controller by holding a reference for the view's lifetime and passing on
 * attach, removal and destruction; without a controller these steps are skipped.
 */
#include "sdk/component/editorview.h"

#include "sdk/component/editcontroller.h"

namespace Ostrel {
namespace Qpx {

EditorView::EditorView(EditController* owner, ViewRect* size) : CPluginView(size), controller(owner)
{
    if (controller)
        controller->addRef();
}

EditorView::~EditorView()
{
    if (controller) {
        // Must come before the release, which may drop the controller's last reference.
        controller->editorDestroyed(this);
        controller->release();
    }
}

void EditorView::attachedToParent()
{
    if (controller)
        controller->editorAttached(this);
}

void EditorView::removedFromParent()
{
    if (controller)
        controller->editorRemoved(this);
}

} // namespace Qpx
} // namespace Ostrel
