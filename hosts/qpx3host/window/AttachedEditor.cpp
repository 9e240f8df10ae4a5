/*
 * Hosts a plug-in's view inside another widget. The constructor attaches the view to a root view
 * of its size and shows that root through a child EditorWindow; the destructor takes this apart
 * again. The first editor embedded installs a shared presenter if none is set, and the last one to
 * go deletes it.
 */
#include "AttachedEditor.h"

#include "EditorWindow.h"
#include "PlugFrame.h"

#include "NSView.h"
#include "ZQPresenter.h"

#include "sdk/component/interfaces/iplugview.h"

#include <QVBoxLayout>

namespace qpx3host {

namespace {
// The process's presenter while editors are embedded and the host set none.
QtPresenter* sharedPresenter = nullptr;
// Counts the editors that got as far as an EditorWindow; a refused view never raises it.
int embedded = 0;
} // namespace

AttachedEditor::AttachedEditor(Ostrel::IPlugView* v, QWidget* parent) : QWidget(parent), view(v)
{
    if (!view)
        return;
    view->addRef();
    if (view->isPlatformTypeSupported(Ostrel::kPlatformTypeNSView) != Ostrel::resultOk)
        return;
    Ostrel::ViewRect size{0, 0, 0, 0};
    view->getSize(&size);
    root = NSView::create(NSMakeRect(0, 0, size.getWidth(), size.getHeight()));
    frame = new PlugFrame(root);
    view->setFrame(frame);
    if (view->attached(root, Ostrel::kPlatformTypeNSView) != Ostrel::resultOk) {
        view->setFrame(nullptr);
        return;
    }
    shown = new EditorWindow(root, this);
    if (embedded++ == 0 && !ZQHasPresenter()) {
        sharedPresenter = new QtPresenter();
        ZQSetPresenter(sharedPresenter);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shown);
}

AttachedEditor::~AttachedEditor()
{
    delete shown;  // before the views it shows
    if (shown && --embedded == 0 && sharedPresenter) {
        // Another presenter may have been set since, and that one must stay.
        if (ZQGetPresenter() == sharedPresenter)
            ZQSetPresenter(nullptr);
        delete sharedPresenter;
        sharedPresenter = nullptr;
    }
    if (view) {
        if (shown)
            view->removed();
        view->setFrame(nullptr);
        view->release();
    }
    if (frame)
        frame->release();
    if (root)
        root->release();
}

} // namespace qpx3host
