// A plug-in's editor view embedded in a host's own window: the view is
// attached to a window stand-in of its size and shown by an EditorWindow
// inside this widget, which feeds it the pointer and keys and carries out
// what the editor asks of the pointer. The view is removed from the stand-in
// when the widget goes.
#pragma once

#include <QWidget>

namespace Ostrel {
class IPlugView;
}
class NSView;

namespace qpx3host {

class EditorWindow;
class PlugFrame;

class AttachedEditor : public QWidget {
public:
    // view: the editor view, one reference taken. A view that cannot live
    // in a native view shows nothing (attached() false).
    explicit AttachedEditor(Ostrel::IPlugView* view, QWidget* parent = nullptr);
    ~AttachedEditor() override;

    bool attached() const { return shown != nullptr; }
    EditorWindow* editorWindow() const { return shown; }

private:
    Ostrel::IPlugView* view;
    NSView* root = nullptr;
    PlugFrame* frame = nullptr;
    EditorWindow* shown = nullptr;  // child widget
};

} // namespace qpx3host
