// Drags from the host's window into an editor: the drag container's items
// and iteration, and a file dropped on a view reaching its onDrop with its
// name, with the drag cursors on the way.
#include "GuiTestSupport.h"

#include "gui/cocoa/cocoadragcontainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QPXGUI;
using namespace guitest;

namespace {

// What the container hands out, first to the end.
std::vector<std::string> items(CDragContainer& drag, std::vector<int32_t>& types)
{
    std::vector<std::string> out;
    int64_t size = 0;
    int32_t type = 0;
    for (void* p = drag.first(size, type); p; p = drag.next(size, type)) {
        out.push_back(std::string(static_cast<const char*>(p), size_t(size)));
        types.push_back(type);
    }
    types.push_back(type);  // the end
    return out;
}

TEST(DragContainer, TextIsOneItemFileNamesAreEachOne)
{
    NSPasteboard text;
    text.hasText = true;
    text.text = "Vocal take 3";
    text.fileNames = {"/ignored/when/text.wav"};
    NSPasteboard files;
    files.fileNames = {"/a/one.wav", "/a/two.aif"};
    NSPasteboard empty;
    struct Case {
        const char* what;
        const NSPasteboard& pasteboard;
        std::vector<std::string> items;
        std::vector<int32_t> types;  // of each item, then the end
        int64_t count;
        std::vector<int32_t> typeAt;  // getType(0), (1), (2)
    };
    const Case cases[] = {
        {"text", text, {"Vocal take 3"}, {2, -2}, 1, {2, -2, -2}},
        {"file names", files, {"/a/one.wav", "/a/two.aif"}, {0, 0, -2}, 2, {0, 0, -1}},
        {"nothing", empty, {}, {-2}, 0, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        auto* drag = new CocoaDragContainer(c.pasteboard);
        std::vector<int32_t> types;
        EXPECT_EQ(c.items, items(*drag, types)) << c.what;
        EXPECT_EQ(c.types, types) << c.what;
        EXPECT_EQ(c.count, drag->getCount()) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.typeAt[size_t(i)], drag->getType(i)) << c.what << " " << i;
        types.clear();
        EXPECT_EQ(c.items, items(*drag, types)) << c.what << ": first starts again";
        drag->forget();
    }
}

// Records the drag calls it gets and the first item of a drop.
class DropTarget : public CView {
public:
    explicit DropTarget(const CRect& r) : CView(r) {}
    void onDragEnter(CDragContainer*, const CPoint& where) override { calls.push_back("enter " + at(where)); }
    void onDragMove(CDragContainer*, const CPoint& where) override { calls.push_back("move " + at(where)); }
    void onDragLeave(CDragContainer*, const CPoint&) override { calls.push_back("leave"); }
    bool onDrop(CDragContainer* drag, const CPoint& where) override
    {
        int64_t size = 0;
        int32_t type = 0;
        const char* name = static_cast<const char*>(drag->first(size, type));
        calls.push_back("drop " + at(where) + " " + (name ? std::string(name) : "-") + " " + std::to_string(type));
        return true;
    }
    static std::string at(const CPoint& p) { return std::to_string(p.h) + "," + std::to_string(p.v); }
    std::vector<std::string> calls;
};

TEST(Drop, AFileDroppedOnAnEditorReachesItsViewWithItsName)
{
    WindowFixture w(200, 100);
    auto* target = new DropTarget(CRect(100, 0, 200, 100));
    w.frame->addView(target);
    NSPasteboard files;
    files.fileNames = {"/takes/kick.wav"};

    EXPECT_EQ(NSDragOperationGeneric, w.window.sendDrag(NSWindow::DragEntered, NSPoint{20, 10}, files));
    EXPECT_EQ(NSCursorOperationNotAllowed, ZQGetCursor()) << "a drag in the frame shows the not-allowed cursor";
    w.window.sendDrag(NSWindow::DragUpdated, NSPoint{120, 30}, files);
    w.window.sendDrag(NSWindow::DragUpdated, NSPoint{125, 35}, files);
    EXPECT_EQ(1u, w.window.sendDrag(NSWindow::DragPerform, NSPoint{125, 35}, files));
    EXPECT_EQ(NSCursorArrow, ZQGetCursor()) << "the drop ends it";
    // Points in the frame's coordinates, as the container passes them on.
    EXPECT_EQ((std::vector<std::string>{"enter 120,30", "move 125,35", "drop 125,35 /takes/kick.wav 0", "leave"}),
              target->calls);

    // Leaving without a drop: the view is left and the arrow comes back.
    target->calls.clear();
    w.window.sendDrag(NSWindow::DragEntered, NSPoint{150, 50}, files);
    w.window.sendDrag(NSWindow::DragExited, NSPoint{250, 50}, files);
    EXPECT_EQ((std::vector<std::string>{"enter 150,50", "leave"}), target->calls);
    EXPECT_EQ(NSCursorArrow, ZQGetCursor());

    // A drop where no view takes it is refused.
    target->calls.clear();
    w.window.sendDrag(NSWindow::DragEntered, NSPoint{20, 10}, files);
    EXPECT_EQ(0u, w.window.sendDrag(NSWindow::DragPerform, NSPoint{20, 10}, files));
    EXPECT_TRUE(target->calls.empty());
}

} // namespace
