/*
 * Places a framework editor in a toolkit frame and connects it to the controller, the host and the
 * platform. open builds the frame with one control covering it, and from then on each timer tick
 * polls the mouse, fills the shared view record and runs the editor's idle work. Parameter changes
 * leave through the QRP_ methods to the controller, while cursor and tooltip requests come back
 * through the sinks in that record. The view owns its editor, which must be set before open. close
 * undoes everything in an order that keeps the editor and frame alive for as long as the steps
 * need them.
 */
#include "module/YQpx3EditorViewWrapper.h"

#include "module/YQpx3ControlWrapper.h"
#include "module/KorvaneServiceAccess.h"
#include "module/YQpx3EffectWrapper.h"
#include "module/YQpx3WidgetImps.h"

#include "framework/gui/YGuiEditor.h"
#include "framework/gui/YPane.h"
#include "framework/linux/draw/YCairoBitmapImp.h"
#include "framework/linux/draw/YLinuxEventImp.h"

#include "framework/gui/YTooltip.h"
#include "framework/linux/draw/YLinuxScreen.h"
#include "framework/model/YFile.h"

#include "gui/cfileselector.h"
#include "gui/cframe.h"
#include "gui/cqpxguitimer.h"

#include "NSView.h"
#include "ZQPresenter.h"

#include "CFPlugIn.h"
#include "framework/gui/YDeviceParameterChange.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace Ostrel;
using namespace Ostrel::Qpx;

namespace {

// The framework's file panels as the toolkit's file selector, run modally
// through the platform's presenter (the host's dialogs).
class SelectorPanels : public YFileDialogProvider {
public:
    bool RunOpenPanel(const char* directory, const char*, const char* const* types, long numTypes, char* chosen,
                      long chosenLength) override
    {
        return run(QPXGUI::CNewFileSelector::kSelectFile, directory, types, numTypes, chosen, chosenLength);
    }
    bool RunSavePanel(const char* directory, const char* const* types, long numTypes, char* chosen,
                      long chosenLength) override
    {
        return run(QPXGUI::CNewFileSelector::kSelectSaveFile, directory, types, numTypes, chosen, chosenLength);
    }

private:
    // Shows the panel and returns true only when a path has been copied into chosen; in all other
    // cases the buffer is left untouched.
    static bool run(QPXGUI::CNewFileSelector::Style style, const char* directory, const char* const* types,
                    long numTypes, char* chosen, long chosenLength)
    {
        if (!chosen || chosenLength <= 0)
            return false;
        QPXGUI::CNewFileSelector* selector = QPXGUI::CNewFileSelector::create(nullptr, style);
        if (!selector)
            return false;
        if (directory && *directory)
            selector->setInitialDirectory(directory);
        // Each type serves as both the filter's label and its extension; a null list or an empty
        // entry adds no filter.
        for (long i = 0; types && i < numTypes; ++i)
            if (types[i] && *types[i])
                selector->addFileExtension(QPXGUI::CFileExtension(types[i], types[i]));
        selector->runModal();
        // A cancelled panel chooses nothing; a path that does not fit is not
        // cut to name another file.
        const char* path = selector->getNumSelectedFiles() > 0 ? selector->getSelectedFile(0) : nullptr;
        // The comparison is strict to leave room for the closing zero: a buffer of 10 takes a path
        // of up to 9 bytes.
        const bool taken = path && *path && long(std::strlen(path)) < chosenLength;
        if (taken)
            std::memcpy(chosen, path, std::strlen(path) + 1);
        // The path belongs to the selector, so the selector may go only after the copy.
        selector->forget();
        return taken;
    }
};

// Both objects live as long as the module, because the framework keeps plain pointers to them
// after the view that installed them has gone.
SelectorPanels gPanels;
YLinuxTooltipService gTooltips;

// The module's tooltips and file panels go to the host from the first view
// on; a service already installed (a test's) stays.
void InstallPlatformServices()
{
    if (!QRP_GetTooltipService())
        QRP_SetTooltipService(&gTooltips);
    if (!YFileSpec::GetFileDialogProvider())
        YFileSpec::SetFileDialogProvider(&gPanels);
}

} // namespace

YQpx3EditorViewWrapper::YQpx3EditorViewWrapper(YQpx3ControllerWrapper* controller, void* window)
    : QPXGUIEditor(controller), owner(controller), windowRef(window)
{
    setIdleRate(kEditorIdleRate);
    InstallPlatformServices();
    // Cursor and tooltip requests made through an event on this record come back to this view, in
    // CursorHidden or ShowTooltip for instance.
    viewRecord.cursorSink = this;
    viewRecord.tooltips = this;
}

YQpx3EditorViewWrapper::~YQpx3EditorViewWrapper()
{
    // close still calls into the editor, so it has to run before the editor is deleted below.
    if (frame)
        close();
    SetGuiEditor(nullptr);
}

// Takes ownership of the editor, deletes the previous one and tells the processor's side about
// both. Change editors only while the view is closed, since the control made in open is given the
// editor pointer once.
void YQpx3EditorViewWrapper::SetGuiEditor(YGuiEditor* editor)
{
    // Setting the current editor again must stop here, or it would be deleted and then used.
    if (editor == guiEditor)
        return;
    if (guiEditor) {
        const uint64 address = uint64(reinterpret_cast<uintptr_t>(guiEditor));
        // Sent while the old editor still exists, so the receiver can let go of the address before
        // it turns invalid.
        if (owner)
            owner->sendBinaryMessage(QpxMsg::kDisconnectEditor, QpxMsg::kPtr, &address, sizeof address);
        delete guiEditor;
    }
    guiEditor = editor;
    if (!guiEditor)
        return;
    long width = 0, height = 0;
    guiEditor->GetSize(width, height);
    // Gives the view its size before it is opened, when there is no frame to measure.
    rect = ViewRect{0, 0, int32(width), int32(height)};
    const uint64 address = uint64(reinterpret_cast<uintptr_t>(guiEditor));
    if (owner)
        owner->sendBinaryMessage(QpxMsg::kConnectEditor, QpxMsg::kPtr, &address, sizeof address);
}

bool YQpx3EditorViewWrapper::open(void* parent)
{
    if (frame || !guiEditor)
        return false;
    if (owner) {
        owner->addDependentView(this);
        // The controller does not reach this view while it is closed, so a power change from that
        // time is caught up here.
        if (owner->GetActive() != pluginPower) {
            pluginPower = owner->GetActive();
            guiEditor->SetPluginPower(pluginPower);
        }
    }
    long width = 0, height = 0;
    guiEditor->GetSize(width, height);
    const QPXGUI::CRect size(0, 0, width, height);
    auto* newFrame = new QPXGUI::CFrame(size, parent, this);
    // Frame and control are stored before DoOpen, so calls the editor makes while opening, such as
    // QRP_SetSize, already find them.
    frame = newFrame;
    control = new YQpx3ControlWrapper(size, guiEditor);
    control->SetViewWrapper(this);
    newFrame->addView(control);
    newFrame->setTransparency(true);

    guiEditor->SetOffset(YPoint{0, 0});
    guiEditor->DoOpen(YPoint{0, 0});

    long openedWidth = width, openedHeight = height;
    guiEditor->GetSize(openedWidth, openedHeight);
    // Opening may change the editor's size. If it grows from 800 by 600 to 1000 by 600, the
    // control, its mouse area and the frame must all follow, or the added strip would neither draw
    // nor take the mouse.
    if (openedWidth != width || openedHeight != height) {
        const QPXGUI::CRect opened(0, 0, openedWidth, openedHeight);
        control->setViewSize(opened);
        control->setMouseableArea(opened);
        newFrame->setSize(openedWidth, openedHeight);
    }
    return true;
}

void YQpx3EditorViewWrapper::close()
{
    // Leaving the controller's list first keeps value and power updates away from a view that is
    // being taken down.
    if (owner)
        owner->removeDependentView(this);
    // An open text field goes with the view, its text not taken.
    const std::vector<YQpx3TextFieldPresenter*> fields = textFields;
    for (YQpx3TextFieldPresenter* field : fields) {
        // Cancelling one field may remove others, so the loop runs over a copy and skips each
        // field that has left the live list.
        if (std::find(textFields.begin(), textFields.end(), field) != textFields.end())
            field->CancelEntry();
    }
    EndEditAll();
    if (guiEditor && guiEditor->IsOpen())
        guiEditor->DoClose();
    releaseCursor();
    // Needs the platform view, which is reachable only through the frame, so it comes before the
    // frame is released.
    HideTooltip();
    if (frame) {
        if (control)
            frame->removeView(control, true);
        frame->forget();
    }
    control = nullptr;
    frame = nullptr;
}

ResultCode YQpx3EditorViewWrapper::isPlatformTypeSupported(const char8* type)
{
    // Refuses the HIView window type; every other type, and null, is left to the base class.
    if (type && std::strcmp(type, kPlatformTypeHIView) == 0)
        return resultFalse;
    return QPXGUIEditor::isPlatformTypeSupported(type);
}

ResultCode YQpx3EditorViewWrapper::onFocus(bool state)
{
    if (guiEditor) {
        if (state)
            guiEditor->DoActivate();
        else
            guiEditor->DoDeactivate();
    }
    return resultFalse;
}

ResultCode YQpx3EditorViewWrapper::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IParameterFinder>(_iid, obj, this))
        return resultOk;
    return QPXGUIEditor::queryInterface(_iid, obj);
}

bool YQpx3EditorViewWrapper::hitParameter(int32 x, int32 y, long& index)
{
    if (!frame || !guiEditor || !guiEditor->IsOpen())
        return false;
    const QPXGUI::CPoint where(x, y);
    // The hit test needs an event, so a left press at the point is made up for it. The shared
    // record is filled afresh on the next tick, so the false press does not last.
    FillViewRecord(where, QPXGUI::kMouseLeft);
    YLinuxEventImp imp(&viewRecord);
    YEvent event(&imp);
    guiEditor->SetOffset(YPoint{0, 0});
    YPane* pane = guiEditor->DoHitTest(&event, YPoint{x, y}, kQRP_ButtonPrimary, 0, Now());
    // A pane's tag is its parameter index; the default tag marks a pane without a parameter, and
    // index then stays unchanged.
    if (!pane || pane->GetTag() == kQRP_DefaultTag)
        return false;
    index = pane->GetTag();
    return true;
}

ResultCode YQpx3EditorViewWrapper::findParameter(int32 x, int32 y, ParamID& id)
{
    long index = 0;
    if (!hitParameter(x, y, index))
        return resultFalse;
    id = ParamID(index);
    return resultOk;
}

int32_t YQpx3EditorViewWrapper::notify(QPXGUI::CBaseObject* sender, const char* message)
{
    if (message == QPXGUI::CQPXGUITimer::kMsgTimer)
        onTimer();
    // The base class gets the timer message as well, since it may have idle work of its own.
    return QPXGUIEditor::notify(sender, message);
}

void YQpx3EditorViewWrapper::onTimer()
{
    if (!frame || !guiEditor || !guiEditor->IsOpen())
        return;
    // A key given while a field opened ends its entry now (a copy: an entry
    // may close others).
    const std::vector<YQpx3TextFieldPresenter*> fields = textFields;
    for (YQpx3TextFieldPresenter* field : fields) {
        if (std::find(textFields.begin(), textFields.end(), field) != textFields.end())
            field->RunPendingCommand();
    }
    // The mouse is polled, so a drag goes on and the idle work sees current buttons even when no
    // mouse event arrives.
    QPXGUI::CPoint where(0, 0);
    frame->getCurrentMouseLocation(where);
    const long buttons = frame->getCurrentMouseButtons();
    FillViewRecord(where, buttons);
    const YQpx3MouseInput input = YQpx3TranslateButtons(buttons);
    YLinuxEventImp imp(&viewRecord);
    YEvent event(&imp);
    const YPoint point{long(where.h), long(where.v)};
    const unsigned long time = Now();
    // Ticks only this module's own service; one installed by someone else is not driven from here.
    if (QRP_GetTooltipService() == &gTooltips)
        gTooltips.Tick(time);
    guiEditor->SetOffset(YPoint{0, 0});
    if (guiEditor->GetPaneByMouseDragged())
        guiEditor->DoMouseDragged(&event, point, input.buttons, input.modifiers, time);
    guiEditor->DoIdle(&event, point, input.buttons, input.modifiers, time);
    // The editor only flags that it needs drawing; marking the control dirty is what leads the
    // toolkit to repaint.
    if (guiEditor->GetUpdateFlag() && control)
        control->setDirty(true);
}

YLinuxView& YQpx3EditorViewWrapper::FillViewRecord(const QPXGUI::CPoint& where, long toolkitButtons)
{
    const YQpx3MouseInput input = YQpx3TranslateButtons(toolkitButtons);
    viewRecord.mouse = YPoint{long(where.h), long(where.v)};
    // Holds 1 while the left or right button is down and 0 otherwise; the translated button value
    // is not used here.
    viewRecord.buttons = (toolkitButtons & (QPXGUI::kMouseLeft | QPXGUI::kMouseRight)) ? 1 : 0;
    viewRecord.modifiers = input.modifiers;
    // Without a platform view the last known window origin stays in place.
    if (auto* view = static_cast<NSView*>(GetPlatformView())) {
        const NSRect inWindow = view->frameInWindow();
        viewRecord.windowOrigin = YPoint{long(inWindow.origin.x), long(inWindow.origin.y)};
    }
    // A tooltip timer started by this call counts from now.
    gTooltips.SetClock(Now());
    return viewRecord;
}

void YQpx3EditorViewWrapper::CursorKindChanged(long kind)
{
    ZQSetCursor(kind == 1 ? NSCursorPointingHand : NSCursorArrow);
}

void YQpx3EditorViewWrapper::CursorHidden()
{
    // Counts the hides so that CursorShown and releaseCursor can give back exactly as many.
    ++cursorHides;
    ZQHideCursor();
}

void YQpx3EditorViewWrapper::CursorShown()
{
    // Only what this view hid: a stray show must not uncover another's drag.
    if (cursorHides <= 0)
        return;
    --cursorHides;
    ZQShowCursor();
}

void YQpx3EditorViewWrapper::CursorWarped(const YPoint& global)
{
    if (auto* view = static_cast<NSView*>(GetPlatformView()))
        ZQWarpMouse(view, NSPoint{double(global.h), double(global.v)});
}

// After two hides and one show the count is 1, so closing sends the one show still owed. The
// record's own hide count is cleared to match.
void YQpx3EditorViewWrapper::releaseCursor()
{
    // A view closed in the middle of a hiding drag gives the pointer back.
    while (cursorHides > 0) {
        --cursorHides;
        ZQShowCursor();
    }
    viewRecord.cursor.hideCount = 0;
}

void YQpx3EditorViewWrapper::ShowTooltip(const char* text, const YPoint& global)
{
    auto* view = static_cast<NSView*>(GetPlatformView());
    if (!view || !text)
        return;
    NSTooltipWindow tip;
    tip.text = text;
    // The presenter sizes the text; an estimate centres it on the point.
    const double width = 7.0 * double(tip.text.size()) + 8.0;
    // For a text of 4 bytes the estimate is 7 * 4 + 8 = 36, so the frame starts 18 to the left of
    // the point.
    tip.frame = NSMakeRect(double(global.h) - width * 0.5, double(global.v), width, 16.0);
    tip.alpha = 0.95;
    tip.visible = true;
    tooltipShown = true;
    // The tip is a local object, so the pointer is valid only during this call.
    ZQGetPresenter()->tooltipChanged(view, &tip);
}

void YQpx3EditorViewWrapper::HideTooltip()
{
    // Without a tooltip on show the presenter is not called; a null tip is what tells it to hide.
    if (!tooltipShown)
        return;
    tooltipShown = false;
    ZQGetPresenter()->tooltipChanged(static_cast<NSView*>(GetPlatformView()), nullptr);
}

unsigned long YQpx3EditorViewWrapper::Now() const
{
    return frame ? frame->getTicks() : QRP_MonotonicMs();
}

bool YQpx3EditorViewWrapper::QRP_SetEffectProperty(long id, const void* data)
{
    return owner ? owner->QRP_SetEffectProperty(id, data) : false;
}

bool YQpx3EditorViewWrapper::QRP_GetEffectProperty(long id, void* data)
{
    return owner ? owner->QRP_GetEffectProperty(id, data) : false;
}

void YQpx3EditorViewWrapper::QRP_SetEffectParameter(long index, float value)
{
    if (!owner)
        return;
    // Opens the gesture before the value goes out. Nothing here ends it: repeated changes keep it
    // alive, and EndEditAll or the controller's timeout closes it.
    owner->BeginEditMain(ParamID(index));
    owner->QRP_SetEffectParameter(index, value);
}

void YQpx3EditorViewWrapper::QRP_NotifyParameterChange(long index)
{
    if (owner)
        owner->QRP_NotifyParameterChange(index);
}

void YQpx3EditorViewWrapper::QRP_SetSize(long width, long height)
{
    const QPXGUI::CRect size(0, 0, width, height);
    if (control) {
        control->setViewSize(size);
        control->setMouseableArea(size);
        control->setDirty(true);
    }
    if (!frame)
        return;
    frame->setSize(width, height);
    // The size is read back from the frame, which may not have taken the one asked for.
    const QPXGUI::CRect& framed = frame->getViewSize();
    ViewRect fitted{0, 0, int32(framed.right - framed.left), int32(framed.bottom - framed.top)};
    // Stored before resizeView, so a host that asks for the size during that call gets the new
    // one.
    rect = fitted;
    if (plugFrame)
        plugFrame->resizeView(this, &fitted);
    frame->setMouseableArea(framed);
    frame->invalid();
}

YBitmapImp* YQpx3EditorViewWrapper::QRP_CreateBitmapImp(const char* name)
{
    // The module's own Resources folder (none outside a bundle: an empty bitmap).
    std::string folder;
    if (QPXGUI::gBundleRef) {
        if (CFURLRef url = CFBundleCopyResourcesDirectoryURL(QPXGUI::gBundleRef)) {
            folder = ZQURLPath(url);
            // The URL comes from a Copy function and must be released here; the folder string
            // keeps its own copy of the path.
            CFRelease(url);
        }
    }
    return new YCairoBitmapImp(folder.empty() ? nullptr : folder.c_str(), name);
}

YMatrixMenuImp* YQpx3EditorViewWrapper::QRP_CreateMatrixMenuImp()
{
    return new YQpx3MatrixMenuImp(this);
}

YTextEditImp* YQpx3EditorViewWrapper::QRP_CreateTextEditImp()
{
    return new YQpx3TextEditImp(this);
}

void* YQpx3EditorViewWrapper::GetPlatformView() const
{
    return frame ? frame->getPlatformView() : nullptr;
}

void YQpx3EditorViewWrapper::AddTextField(YQpx3TextFieldPresenter* field)
{
    // The list does not own its fields. A field must remove itself before it is destroyed, because
    // close and onTimer call through these pointers.
    if (field && std::find(textFields.begin(), textFields.end(), field) == textFields.end())
        textFields.push_back(field);
}

void YQpx3EditorViewWrapper::RemoveTextField(YQpx3TextFieldPresenter* field)
{
    textFields.erase(std::remove(textFields.begin(), textFields.end(), field), textFields.end());
}

void YQpx3EditorViewWrapper::SetPluginPower(bool state)
{
    // A repeated state stops here, so the editor hears only of changes.
    if (state == pluginPower)
        return;
    pluginPower = state;
    if (guiEditor && guiEditor->IsOpen())
        guiEditor->SetPluginPower(state);
}

void YQpx3EditorViewWrapper::DeviceParameterChanged(const void* record)
{
    if (guiEditor)
        guiEditor->SetEditorProperty(kQRP_EditorProperty_DeviceParameterChange, record);
}

void YQpx3EditorViewWrapper::EndEditAll()
{
    // Ends main edits only; sub edits stay open until the controller's timeout or its terminate
    // closes them.
    if (owner)
        owner->EndEditMainAll();
}
