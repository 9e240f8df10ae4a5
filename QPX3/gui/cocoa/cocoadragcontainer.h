// Drag data over a pasteboard: its text as one item, else its file names.
// Each item comes as a C-allocated UTF-8 copy that the container owns until
// the next call or its destruction.
#pragma once

#include "gui/cview.h"

struct NSPasteboard;

namespace QPXGUI {

class CocoaDragContainer : public CDragContainer {
public:
    explicit CocoaDragContainer(const NSPasteboard& pasteboard);
    ~CocoaDragContainer() override;

    // Starts again from the first item.
    void* first(int64_t& size, int32_t& type) override;
    // The next item; null with type kError past the end.
    void* next(int64_t& size, int32_t& type) override;
    int32_t getType(int64_t index) const override;
    int64_t getCount() const override { return count; }

private:
    const NSPasteboard& pasteboard;  // outlives the drag
    int64_t count = 0;
    int64_t index = 0;
    char* last = nullptr;
};

} // namespace QPXGUI
