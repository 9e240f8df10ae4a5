/*
 * Walks a pasteboard through one cursor: first() rewinds the index and calls next(), which frees
 * the previous copy before it makes a new one. getType() looks an item up by position and leaves
 * that cursor alone.
 */
#include "gui/cocoa/cocoadragcontainer.h"

#include "NSView.h"

#include <cstdlib>
#include <cstring>

namespace QPXGUI {

CocoaDragContainer::CocoaDragContainer(const NSPasteboard& p) : pasteboard(p)
{
    count = p.hasText ? 1 : int64_t(p.fileNames.size());
}

CocoaDragContainer::~CocoaDragContainer()
{
    std::free(last);
}

void* CocoaDragContainer::first(int64_t& size, int32_t& type)
{
    index = 0;
    return next(size, type);
}

void* CocoaDragContainer::next(int64_t& size, int32_t& type)
{
    std::free(last);
    last = nullptr;
    size = 0;
    type = kError;
    // The index advances even past the end, so further calls keep returning null until first()
    // rewinds it.
    const int64_t at = index++;
    const std::string* item = nullptr;
    if (pasteboard.hasText) {
        if (at == 0) {
            item = &pasteboard.text;
            type = kText;
        }
    } else if (at < int64_t(pasteboard.fileNames.size())) {
        item = &pasteboard.fileNames[size_t(at)];
        type = kFile;
    }
    if (!item)
        return nullptr;
    // One extra byte holds the terminating zero, which size leaves out: "abc" allocates 4 bytes
    // and reports 3.
    last = static_cast<char*>(std::malloc(item->size() + 1));
    if (!last) {
        type = kError;
        return nullptr;
    }
    std::memcpy(last, item->c_str(), item->size() + 1);
    size = int64_t(item->size());
    return last;
}

int32_t CocoaDragContainer::getType(int64_t i) const
{
    if (pasteboard.hasText)
        return i == 0 ? kText : kError;
    if (!pasteboard.fileNames.empty())
        return i >= 0 && i < count ? kFile : kUnknown;
    return kUnknown;
}

} // namespace QPXGUI
