// Bookmarks (the document outline) for a PDF that QPdfWriter wrote: added
// as an incremental update at its end (a new catalog naming the outline,
// the outline's items, their cross-reference section and trailer), the
// bytes before it left as they were.
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <vector>

namespace manual {

struct Bookmark {
    int level = 1;      // 1 = top; a deeper item goes below the last shallower one
    QString title;
    int page = 0;       // 0-based page index
    double top = 0;     // the place on the page, in points from its top
};

// A place on a page that leads to another when clicked (a contents line to
// its heading).
struct Link {
    int page = 0;         // 0-based page index of the place
    QRectF rect;          // the place, in points from the page's top left
    int target = 0;       // 0-based page index it leads to
    double top = 0;       // the place there, in points from its top
};

// Appends the outline, and the links on their pages, to pdf. False with the
// reason, pdf untouched, when the PDF is not one this can read (classic
// cross-reference table, page tree of one level, pages without links of
// their own).
bool addOutline(QByteArray& pdf, const std::vector<Bookmark>& bookmarks, QString* error,
                const std::vector<Link>& links = {});

}  // namespace manual
