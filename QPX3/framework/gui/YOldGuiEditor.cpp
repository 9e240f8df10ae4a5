/*
 * Builds an editor's main and about pages: each is a view under the root view, with a bitmap
 * picture as its background. MakePage creates the view and the picture, and the virtual Add...
 * methods then put controls and views on a page; the hover editor overrides them to reach the
 * layers of a hover view. These methods answer their argument whether or not it was added, so the
 * code that must know asks HoldsPane and deletes what was refused. The page pointers are null
 * until a page is made and again after DoClose, and null means there is no page to act on.
 */
#include "framework/gui/YOldGuiEditor.h"

#include "framework/gui/YMultiTextView.h"
#include "framework/gui/YOffscreenView.h"
#include "framework/gui/YPicture.h"

namespace {

YView* MakeOffscreenView(YGuiEditor* editor, const YRect& rect) { return new YOffscreenView(editor, rect); }
YView* MakeHoverView(YGuiEditor* editor, const YRect& rect) { return new YHoverView(editor, rect); }

// Changes the extent and keeps the top left corner: a pane at {10, 20, 110, 120} given 300 by 200
// becomes {10, 20, 310, 220}. A null pane is skipped, so SetSize works before the pages exist.
void Resize(YPane* pane, long width, long height)
{
    if (!pane)
        return;
    YRect r;
    pane->GetSize(r);
    pane->SetSize(YRect{r.left, r.top, r.left + width, r.top + height});
}

} // namespace

YOldGuiEditor::YOldGuiEditor(YEditorWrapper* wrapper) : YGuiEditor(wrapper) {}

// In a destructor the call resolves to this class's own DoClose, which is why the hover editor's
// destructor makes its own call. DoClose therefore runs twice when a hover editor is destroyed and
// must bear being repeated.
YOldGuiEditor::~YOldGuiEditor() { DoClose(); }

void YOldGuiEditor::SetSize(long width, long height)
{
    YGuiEditor::SetSize(width, height);
    Resize(mMainView, width, height);
    Resize(mMainBackground, width, height);
    Resize(mAboutView, width, height);
    Resize(mAboutBackground, width, height);
}

void YOldGuiEditor::DoOpen(const YPoint& point) { YGuiEditor::DoOpen(point); }

void YOldGuiEditor::DoClose()
{
    // The pointers are forgotten here, not deleted. Clearing them makes later calls to the Add...
    // methods find no page.
    YGuiEditor::DoClose();
    mMainView = nullptr;
    mMainBackground = nullptr;
    mAboutView = nullptr;
    mAboutBackground = nullptr;
}

bool YOldGuiEditor::SetEditorProperty(long id, const void* data)
{
    const bool handled = YGuiEditor::SetEditorProperty(id, data);
    // An id of 10003 arrives as command 3. Ids below the base are passed on too and become
    // negative, 7 giving -9993, so a DoCommand override must ignore commands it does not know.
    if (!handled)
        DoCommand(id - kQRP_EditorCommandBase, data);
    return handled;
}

void YOldGuiEditor::DoUpdate(YCanvas* canvas, unsigned long time, const YRect& rect)
{
    // Everything on a page lies over its background.
    if (mMainView && mMainBackground && mMainBackground->GetUpdateFlag())
        mMainView->WantUpdate(true);
    if (mAboutView && mAboutBackground && mAboutBackground->GetUpdateFlag())
        mAboutView->WantUpdate(true);
    YGuiEditor::DoUpdate(canvas, time, rect);
}

// Declaring the overload that takes a channel hides the inherited ones of the same name;
// overriding them here keeps all three callable on this class.
bool YOldGuiEditor::AddVuMeter(YControl* meter) { return YGuiEditor::AddVuMeter(meter); }

bool YOldGuiEditor::AddVuMeter(YView* view, YControl* meter) { return YGuiEditor::AddVuMeter(view, meter); }

// Takes over the control: it ends up held by the editor or deleted, so the caller must not use it
// afterwards without knowing which.
void YOldGuiEditor::AddCoordinate(const QRP_Coordinate& record, YControl* control)
{
    if (!control)
        return;
    if (record.role == kQRP_CoordinateRole_Meter)
        AddVuMeter(control, control->GetTag());
    else
        AddEditorControl(control);
    if (!HoldsPane(control))
        delete control;  // refused: no page yet
}

YControl* YOldGuiEditor::CreateCoordinateBackground(const QRP_Coordinate& record)
{
    // The call is virtual, so a hover editor gets a hover page from the same record.
    MakeBackground(record.frontBitmap);
    return nullptr;
}

void YOldGuiEditor::MakePage(const char* name, bool about, YView* (*makeView)(YGuiEditor*, const YRect&))
{
    // Closed, there is nowhere to put it (and no bitmap is loaded).
    if (!GetRootView())
        return;
    YBitmap* bitmap = GetBitmap(name);
    const YRect rect = {0, 0, bitmap->GetWidth(), bitmap->GetHeight()};
    // The maker function is the one difference between a plain page and a hover page; the steps
    // below are common to both.
    YView* view = makeView(this, rect);
    auto* background = new YBitmapPicture(this, rect, kQRP_DefaultTag);
    background->SetBackBitmap(bitmap, kQRP_Point00);
    // Enabled and disabled looks start with the same bitmap, until ReplaceBackground sets one of
    // them apart.
    background->SetDisableBackBitmap(bitmap, kQRP_Point00);
    // The view goes into the root first. If it is refused, nothing holds either object yet, so
    // both are deleted and the page pointers stay as they were.
    if (!AddView(GetRootView(), view)) {
        delete background;
        delete view;
        return;
    }
    (about ? mAboutView : mMainView) = view;
    (about ? mAboutBackground : mMainBackground) = background;
    // The page pointer must be set by now, because these virtual calls read it to find where the
    // picture goes. In a hover editor that is the base layer, below whatever is put on the hover
    // layer.
    if (about)
        AddAboutEditorControl(background);
    else
        AddEditorControl(background);
    if (!HoldsPane(background)) {
        delete background;
        (about ? mAboutBackground : mMainBackground) = nullptr;
    }
    WantUpdate(true);
}

void YOldGuiEditor::MakeBackground(const char* name) { MakePage(name, false, MakeOffscreenView); }

void YOldGuiEditor::MakeAboutBackground(const char* name) { MakePage(name, true, MakeOffscreenView); }

// Swaps one bitmap of an existing background. Without a page it builds one instead, and then the
// disabled flag has no effect because MakePage uses the bitmap for both looks.
void YOldGuiEditor::ReplaceBackground(const char* name, bool about, bool disabled)
{
    YView* view = about ? mAboutView : mMainView;
    YBitmapPicture* background = about ? mAboutBackground : mMainBackground;
    if (!view || !background) {
        if (about)
            MakeAboutBackground(name);
        else
            MakeBackground(name);
        return;
    }
    YBitmap* bitmap = GetBitmap(name);
    // The picture takes the new bitmap's size; the page view's rectangle is not changed here.
    background->SetSize(YRect{0, 0, bitmap->GetWidth(), bitmap->GetHeight()});
    if (disabled)
        background->SetDisableBackBitmap(bitmap, kQRP_Point00);
    else
        background->SetBackBitmap(bitmap, kQRP_Point00);
    WantUpdate(true);
}

void YOldGuiEditor::SetBackground(const char* name) { ReplaceBackground(name, false, false); }
void YOldGuiEditor::SetDisableBackground(const char* name) { ReplaceBackground(name, false, true); }
void YOldGuiEditor::SetAboutBackground(const char* name) { ReplaceBackground(name, true, false); }
void YOldGuiEditor::SetDisableAboutBackground(const char* name) { ReplaceBackground(name, true, true); }

// Hiding a view is enough to hide its whole page, since a pane counts as shown only while its
// superviews are.
void YOldGuiEditor::ShowMain()
{
    if (mMainView)
        mMainView->Show();
    if (mAboutView)
        mAboutView->Hide();
    // Show does nothing for a page already visible and Hide drops the page's own update request,
    // so the redraw is asked for on the editor.
    WantUpdate(true);
}

void YOldGuiEditor::ShowAbout()
{
    if (mMainView)
        mMainView->Hide();
    if (mAboutView)
        mAboutView->Show();
    WantUpdate(true);
}

YControl* YOldGuiEditor::AddEditorControl(YControl* control)
{
    if (mMainView)
        AddControl(mMainView, control);
    return control;
}

YView* YOldGuiEditor::AddEditorView(YView* view)
{
    if (mMainView)
        AddView(mMainView, view);
    return view;
}

YControl* YOldGuiEditor::AddVuMeter(YControl* meter, long channel)
{
    if (mMainView && meter) {
        // The tag is written only when there is a page, so a refused meter keeps its old one.
        meter->SetTag(channel);
        AddVuMeter(mMainView, meter);
    }
    return meter;
}

YControl* YOldGuiEditor::AddAboutEditorControl(YControl* control)
{
    if (mAboutView)
        AddControl(mAboutView, control);
    return control;
}

YView* YOldGuiEditor::AddAboutEditorView(YView* view)
{
    if (mAboutView)
        AddView(mAboutView, view);
    return view;
}

YControl* YOldGuiEditor::AddAboutVuMeter(YControl* meter, long channel)
{
    if (mAboutView && meter) {
        meter->SetTag(channel);
        AddVuMeter(mAboutView, meter);
    }
    return meter;
}

// Does nothing by default; a derived editor overrides it to receive the properties the base did
// not handle.
void YOldGuiEditor::DoCommand(long, const void*) {}

YOldHoverGuiEditor::YOldHoverGuiEditor(YEditorWrapper* wrapper) : YOldGuiEditor(wrapper) {}

YOldHoverGuiEditor::~YOldHoverGuiEditor() { DoClose(); }

void YOldHoverGuiEditor::DoOpen(const YPoint& point) { YOldGuiEditor::DoOpen(point); }

void YOldHoverGuiEditor::DoClose()
{
    YOldGuiEditor::DoClose();
    // AddCoordinate makes a text view only while this is null, so clearing it lets the next
    // opening make one in its own main page.
    mHoverTextView = nullptr;
}

bool YOldHoverGuiEditor::AddVuMeter(YControl* meter) { return YOldGuiEditor::AddVuMeter(meter); }

bool YOldHoverGuiEditor::AddVuMeter(YView* view, YControl* meter) { return YOldGuiEditor::AddVuMeter(view, meter); }

// For a hover view this is its base view, and for another kind of view the page itself. A null
// page passes through as null, since the cast of null is null.
YView* YOldHoverGuiEditor::BaseLayer(YView* page)
{
    auto* hover = dynamic_cast<YHoverView*>(page);
    return hover ? hover->GetBaseView() : page;
}

// Null both for a missing page and for a page that is not a hover view; callers then add nothing.
YView* YOldHoverGuiEditor::HoverLayer(YView* page)
{
    auto* hover = dynamic_cast<YHoverView*>(page);
    return hover ? hover->GetHoverView() : nullptr;
}

void YOldHoverGuiEditor::AddCoordinate(const QRP_Coordinate& record, YControl* control)
{
    if (!control)
        return;
    if (record.role != kQRP_CoordinateRole_HoverText) {
        YOldGuiEditor::AddCoordinate(record, control);
        return;
    }
    // The shared text view is made on the first hover-text record and reused for later ones.
    if (!mHoverTextView && HoverLayer(GetMainView())) {
        YRect page;
        GetMainView()->GetSize(page);
        // The rectangle is relative to the page, so it starts at zero: a page at {10, 20, 410,
        // 320} gives {0, 0, 400, 300}.
        auto* text = new YMultiTextView(this, YRect{0, 0, page.right - page.left, page.bottom - page.top});
        AddHoverView(text);
        // AddHoverView answers the view even when it was refused, so the pointer is kept only
        // after this check.
        if (HoldsPane(text))
            mHoverTextView = text;
        else
            delete text;
    }
    if (mHoverTextView)
        AddControl(mHoverTextView, control);
    if (!HoldsPane(control))
        delete control;  // refused: no page yet
}

void YOldHoverGuiEditor::MakeBackground(const char* name) { MakePage(name, false, MakeHoverView); }

void YOldHoverGuiEditor::MakeAboutBackground(const char* name) { MakePage(name, true, MakeHoverView); }

YControl* YOldHoverGuiEditor::AddEditorControl(YControl* control)
{
    if (YView* base = BaseLayer(GetMainView()))
        AddControl(base, control);
    return control;
}

YView* YOldHoverGuiEditor::AddEditorView(YView* view)
{
    if (YView* base = BaseLayer(GetMainView()))
        AddView(base, view);
    return view;
}

YControl* YOldHoverGuiEditor::AddVuMeter(YControl* meter, long channel)
{
    YView* base = BaseLayer(GetMainView());
    if (base && meter) {
        meter->SetTag(channel);
        // The qualified call goes straight to the base class's version for a view and a meter.
        YOldGuiEditor::AddVuMeter(base, meter);
    }
    return meter;
}

YControl* YOldHoverGuiEditor::AddAboutEditorControl(YControl* control)
{
    if (YView* base = BaseLayer(GetAboutView()))
        AddControl(base, control);
    return control;
}

YView* YOldHoverGuiEditor::AddAboutEditorView(YView* view)
{
    if (YView* base = BaseLayer(GetAboutView()))
        AddView(base, view);
    return view;
}

YControl* YOldHoverGuiEditor::AddAboutVuMeter(YControl* meter, long channel)
{
    YView* base = BaseLayer(GetAboutView());
    if (base && meter) {
        meter->SetTag(channel);
        YOldGuiEditor::AddVuMeter(base, meter);
    }
    return meter;
}

YControl* YOldHoverGuiEditor::AddHoverControl(YControl* control)
{
    // Without a hover layer the control is answered but not added, and it stays the caller's.
    if (YView* layer = HoverLayer(GetMainView()))
        AddControl(layer, control);
    return control;
}

YView* YOldHoverGuiEditor::AddHoverView(YView* view)
{
    if (YView* layer = HoverLayer(GetMainView()))
        AddView(layer, view);
    return view;
}

YControl* YOldHoverGuiEditor::AddAboutHoverControl(YControl* control)
{
    if (YView* layer = HoverLayer(GetAboutView()))
        AddControl(layer, control);
    return control;
}

YView* YOldHoverGuiEditor::AddAboutHoverView(YView* view)
{
    if (YView* layer = HoverLayer(GetAboutView()))
        AddView(layer, view);
    return view;
}
