/*
 * Runs the host's file panel for opening, saving or choosing a folder, and keeps the chosen paths
 * as strings the selector owns. A caller sets title, start directory and file types first, because
 * these are copied into the panel when the run starts. The panel goes to the presenter together
 * with a callback. When that callback fires, the paths are copied into the result list and a
 * stored delegate is notified. References taken on the selector and the delegate keep both alive
 * until the answer arrives.
 */
#include "gui/cfileselector.h"

#include "gui/cframe.h"
#include "gui/ctextcopy.h"

#include "NSView.h"
#include "ZQPresenter.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace QPXGUI {

namespace {

// Two missing strings do not count as the same, so absent fields never make two file types equal.
bool sameText(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

// The platform's file selector: the host's open and save panels.
class CocoaFileSelector : public CNewFileSelector {
public:
    CocoaFileSelector(CFrame* f, Style s) : CNewFileSelector(f), style(s) {}
    // Gives back the reference that runInternal took on the delegate.
    ~CocoaFileSelector() override
    {
        if (delegate)
            delegate->forget();
    }

    void openPanelDidEnd(const NSFilePanel& panel, int code)
    {
        // With a code other than 1 nothing is added to the result, but the delegate is still told.
        // It therefore has to look at the number of selected files to tell a choice from a cancel.
        if (code == 1) {
            // Saving yields at most one path, the first chosen. The other styles take over the
            // whole list in panel order.
            if (style == kSelectSaveFile) {
                if (!panel.chosen.empty())
                    result.push_back(copyText(panel.chosen.front().c_str()));
            } else {
                for (const std::string& path : panel.chosen)
                    result.push_back(copyText(path.c_str()));
            }
        }
        if (delegate)
            delegate->notify(this, kSelectEndMessage);
    }

protected:
    // Fills a panel from the selector's settings and hands it to the presenter. The return value
    // only says that the panel was handed over; the choice itself arrives through openPanelDidEnd.
    bool runInternal(CBaseObject* d) override
    {
        // Keeps the selector alive to the end of this method, even if the callback runs inside
        // runFilePanel and the delegate drops its own reference there.
        remember();
        bool sheet = false;
        // A sheet needs a window to hang on, so the frame must have both a system window and a
        // platform view. Only in that case is the delegate stored.
        if (d && frame && frame->getSystemWindow() && frame->getPlatformView()) {
            sheet = true;
            // The new delegate is referenced before the old one is released. If both are the same
            // object, its count cannot fall to zero in between.
            d->remember();
            if (delegate)
                delegate->forget();
            delegate = d;
        }
        // Shared between the running member and the callback, so the panel outlives this method
        // when the answer comes later.
        auto panel = std::make_shared<NSFilePanel>();
        for (const CFileExtension& ext : extensions) {
            // The panel filters by extension; types without one are left out.
            if (ext.getExtension() && ext.getExtension()[0])
                panel->allowedTypes.push_back(ext.getExtension());
        }
        panel->kind = style == kSelectSaveFile ? NSFilePanel::Save : NSFilePanel::Open;
        // Multiple selection applies to opening files only; the flag is ignored for saving and for
        // folders.
        panel->allowsMultipleSelection = style == kSelectFile && allowMultiFileSelection;
        panel->canChooseDirectories = style == kSelectDirectory;
        panel->canChooseFiles = style != kSelectDirectory;
        if (title)
            panel->title = title;
        if (initialPath)
            panel->directory = initialPath;
        if (style == kSelectSaveFile && defaultSaveName)
            panel->nameFieldValue = defaultSaveName;
        panel->sheet = sheet;
        // Set before the presenter is called, since the callback may already clear it during that
        // call.
        running = panel;
        // Balanced by the forget in the callback, so the presenter has to call back exactly once
        // per panel.
        remember();  // held until the panel ends
        ZQGetPresenter()->runFilePanel(*panel, [this, panel](int code) {
            // A later run may have put its own panel here; only this callback's panel is cleared.
            if (running == panel)
                running.reset();
            openPanelDidEnd(*panel, code);
            // Must stay last: it can release the final reference and destroy the selector, after
            // which no member may be touched.
            forget();
        });
        forget();
        return true;
    }

    void cancelInternal() override
    {
        // A running panel ends through the presenter's answer; nothing is
        // chosen once it is cancelled.
        if (running)
            running->chosen.clear();
    }

    // Without a delegate the panel is not a sheet, and the caller reads the outcome from the
    // selected files.
    bool runModalInternal() override { return runInternal(nullptr); }

private:
    Style style;
    CBaseObject* delegate = nullptr;
    std::shared_ptr<NSFilePanel> running;
};

} // namespace

const char* CNewFileSelector::kSelectEndMessage = "CNewFileSelector Select End Message";

CFileExtension::CFileExtension(const char* d, const char* e, const char* m, int32_t t)
    : description(copyText(d)), extension(copyText(e)), mimeType(copyText(m)), macType(t)
{
}

CFileExtension::CFileExtension(const CFileExtension& o)
    : CBaseObject(), description(copyText(o.description)), extension(copyText(o.extension)),
      mimeType(copyText(o.mimeType)), macType(o.macType)
{
}

CFileExtension::~CFileExtension()
{
    std::free(description);
    std::free(extension);
    std::free(mimeType);
}

// One matching criterion is enough, tried in the order extension, MIME type, Mac type. For
// example, "wav" without a MIME type equals "wav" with "audio/wav". A Mac type of 0 means none and
// matches nothing.
bool CFileExtension::operator==(const CFileExtension& o) const
{
    if (sameText(extension, o.extension))
        return true;
    if (sameText(mimeType, o.mimeType))
        return true;
    return macType != 0 && macType == o.macType;
}

CNewFileSelector* CNewFileSelector::create(CFrame* frame, Style style)
{
    return new CocoaFileSelector(frame, style);
}

CNewFileSelector::CNewFileSelector(CFrame* f) : frame(f) {}

CNewFileSelector::~CNewFileSelector()
{
    std::free(title);
    std::free(initialPath);
    std::free(defaultSaveName);
    for (char* path : result)
        std::free(path);
}

// The end of the panel is reported by message, so a run without a receiver is refused before
// anything is shown.
bool CNewFileSelector::run(CBaseObject* delegate)
{
    if (!delegate)
        return false;
    return runInternal(delegate);
}

void CNewFileSelector::setTitle(const char* t)
{
    std::free(title);
    title = copyText(t);
}

void CNewFileSelector::setInitialDirectory(const char* p)
{
    std::free(initialPath);
    initialPath = copyText(p);
}

void CNewFileSelector::setDefaultSaveName(const char* n)
{
    std::free(defaultSaveName);
    defaultSaveName = copyText(n);
}

void CNewFileSelector::addFileExtension(const CFileExtension& ext)
{
    extensions.push_back(ext);
}

// The first default wins; later calls change nothing. A type equal to one already listed is not
// added again, and the listed entry becomes the default.
void CNewFileSelector::setDefaultExtension(const CFileExtension& ext)
{
    if (defaultExtension)
        return;
    for (const CFileExtension& e : extensions)
        if (e == ext) {
            defaultExtension = &e;
            return;
        }
    extensions.push_back(ext);
    defaultExtension = &extensions.back();
}

// The string stays owned by the selector. An index at or past the count gives null: with two
// files, 0 and 1 are valid and 2 is not.
const char* CNewFileSelector::getSelectedFile(unsigned long index) const
{
    return index < result.size() ? result[index] : nullptr;
}

// Built on the first call and shared by later callers, who get a reference and must not release
// it.
const CFileExtension& CNewFileSelector::getAllFilesExtension()
{
    static const CFileExtension allFilesExtension("All Files", "");
    return allFilesExtension;
}

} // namespace QPXGUI
