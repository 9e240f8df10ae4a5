/*
 * Adds bookmarks and links to a finished PDF held in memory by appending an incremental update.
 * addOutline finds the last cross-reference table, has readXref turn it into object offsets, and
 * then fetches object bodies through object and reference. Bookmarks and links are all checked
 * against the pages before anything is built, so a refusal leaves the bytes alone. New and
 * rewritten objects gather in one buffer, with offsets counted as if it already stood at the end
 * of the old bytes. That buffer, closed by its own table and trailer, is appended in the last
 * step.
 */
#include "PdfOutline.h"

#include <QRegularExpression>

#include <map>
#include <optional>

namespace manual {

namespace {

// The classic cross-reference table that starts at `at`: object number ->
// offset of its "N 0 obj".
bool readXref(const QByteArray& pdf, int at, std::vector<qint64>* offsets)
{
    if (at < 0 || !pdf.mid(at, 4).startsWith("xref"))
        return false;
    // Without a line end indexOf gives -1 and pos becomes 0, which the loop and the final return
    // both take as a failure.
    int pos = pdf.indexOf('\n', at) + 1;
    // Each turn reads one subsection: a line with the first object number and the count, then that
    // many entries.
    while (pos > 0 && pos < pdf.size() && !pdf.mid(pos, 7).startsWith("trailer")) {
        const int eol = pdf.indexOf('\n', pos);
        if (eol < 0)
            return false;
        const QList<QByteArray> head = pdf.mid(pos, eol - pos).trimmed().split(' ');
        bool ok1 = false, ok2 = false;
        const int first = head.size() == 2 ? head[0].toInt(&ok1) : 0;
        const int count = head.size() == 2 ? head[1].toInt(&ok2) : 0;
        // With any other number of fields ok1 and ok2 are still false, so a malformed line ends up
        // here too.
        if (!ok1 || !ok2 || first < 0 || count < 0 || count > 1000000)
            return false;
        pos = eol + 1;
        // Numbers that no subsection covers stay -1, which object() answers with an empty body.
        if (offsets->size() < size_t(first + count))
            offsets->resize(size_t(first + count), -1);
        for (int i = 0; i < count; ++i, pos += 20) {
            if (pos + 20 > pdf.size())
                return false;
            // An entry is 20 bytes: ten digits of offset, a space, five of generation, a space,
            // the type letter and a two-byte line end. The first 18 therefore end on the letter,
            // and an entry other than "n" sets no offset.
            const QByteArray entry = pdf.mid(pos, 18);
            if (entry.endsWith('n'))
                (*offsets)[size_t(first + i)] = entry.left(10).toLongLong();
        }
    }
    // Running out of bytes before a trailer was met is a failure as well.
    return pos > 0 && pos < pdf.size();
}

// The bytes from the object's offset up to its "endobj". Unknown and free numbers give an empty
// array, so callers can search the result without asking first.
QByteArray object(const QByteArray& pdf, const std::vector<qint64>& offsets, int number)
{
    if (number <= 0 || size_t(number) >= offsets.size() || offsets[size_t(number)] < 0)
        return QByteArray();
    const int start = int(offsets[size_t(number)]);
    const int end = pdf.indexOf("endobj", start);
    return end < 0 ? QByteArray() : pdf.mid(start, end - start);
}

// The N of the first "key N 0 R" in the text, or -1. object() turns -1 into an empty body, so
// lookups can be chained and checked once at the end.
int reference(const QByteArray& text, const char* key)
{
    const QRegularExpression re(QString("%1\\s+(\\d+)\\s+0\\s+R").arg(QRegularExpression::escape(key)));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Where a page's links go: the number of its empty array of them (the
// writer gives every page one), 0 for a page without one; nothing when the
// page has links already.
std::optional<int> annotsOf(const QByteArray& pdf, const std::vector<qint64>& offsets, int page)
{
    const QByteArray body = object(pdf, offsets, page);
    if (!body.contains("/Annots"))
        return 0;
    const int array = reference(body, "/Annots");
    const QByteArray items = object(pdf, offsets, array);
    // "12 0 obj [ ]" passes, "12 0 obj [ 7 0 R ]" does not. An array written straight into the
    // page gives no reference, so it is refused too.
    if (array < 0 || !QRegularExpression("^\\d+\\s+0\\s+obj\\s*\\[\\s*\\]\\s*$").match(QString::fromLatin1(items)).hasMatch())
        return std::nullopt;
    return array;
}

// A text as a PDF string: UTF-16BE with its byte-order mark, in hexadecimal.
QByteArray pdfText(const QString& text)
{
    QByteArray bytes("\xFE\xFF", 2);
    // The loop goes by UTF-16 units, so a character beyond the first 65536 is written as its
    // surrogate pair. "A" gives <FEFF0041>.
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return "<" + bytes.toHex().toUpper() + ">";
}

}  // namespace

bool addOutline(QByteArray& pdf, const std::vector<Bookmark>& bookmarks, QString* error,
                const std::vector<Link>& links)
{
    // With nothing to add the PDF is not even looked at, so this succeeds for one that could not
    // be read.
    if (bookmarks.empty() && links.empty())
        return true;
    // A PDF with earlier updates has several of these; the last one belongs to the newest table.
    const int startxref = pdf.lastIndexOf("startxref");
    const int xrefAt = startxref < 0 ? -1 : pdf.mid(startxref + 9, 24).trimmed().split('\n').value(0).trimmed().toInt();
    std::vector<qint64> offsets;
    if (startxref < 0 || !readXref(pdf, xrefAt, &offsets)) {
        *error = "the PDF has no cross-reference table this can read";
        return false;
    }
    const int trailerAt = pdf.indexOf("trailer", xrefAt);
    const QByteArray trailer = pdf.mid(trailerAt, startxref - trailerAt);
    // /Size is one above the highest object number in use, so it is the first number free for new
    // objects.
    const QRegularExpressionMatch size = QRegularExpression("/Size\\s+(\\d+)").match(QString::fromLatin1(trailer));
    const int root = reference(trailer, "/Root"), info = reference(trailer, "/Info");
    const QByteArray catalog = object(pdf, offsets, root);
    const QByteArray pages = object(pdf, offsets, reference(catalog, "/Pages"));
    const int kidsAt = pages.indexOf("/Kids"), kidsEnd = pages.indexOf(']', kidsAt);
    if (!size.hasMatch() || catalog.isEmpty() || kidsAt < 0 || kidsEnd < 0 || catalog.contains("/Outlines")) {
        *error = "the PDF's catalog or page tree is not one this can read";
        return false;
    }
    std::vector<int> pageObjects;
    std::vector<double> pageHeights;
    QRegularExpressionMatchIterator kid =
        QRegularExpression("(\\d+)\\s+0\\s+R").globalMatch(QString::fromLatin1(pages.mid(kidsAt, kidsEnd - kidsAt)));
    // The order of /Kids is the page order, so index i in both vectors is page i. The fourth
    // number of the box is kept as the height: [0 0 595 842] gives 842. A size inherited from the
    // page tree is not looked up.
    while (kid.hasNext()) {
        const int number = kid.next().captured(1).toInt();
        const QRegularExpressionMatch box = QRegularExpression("/MediaBox\\s*\\[\\s*\\S+\\s+\\S+\\s+\\S+\\s+(\\S+)\\s*\\]")
                                                .match(QString::fromLatin1(object(pdf, offsets, number)));
        if (!box.hasMatch()) {
            *error = QString("page object %1 has no page size").arg(number);
            return false;
        }
        pageObjects.push_back(number);
        pageHeights.push_back(box.captured(1).toDouble());
    }
    for (const Bookmark& b : bookmarks) {
        if (b.page < 0 || size_t(b.page) >= pageObjects.size()) {
            *error = QString("bookmark \"%1\" points at page %2 of %3").arg(b.title).arg(b.page + 1).arg(pageObjects.size());
            return false;
        }
    }
    const auto onAPage = [&](int page) { return page >= 0 && size_t(page) < pageObjects.size(); };
    for (const Link& l : links) {
        if (!onAPage(l.page) || !onAPage(l.target)) {
            *error = QString("a link from page %1 to page %2 of %3").arg(l.page + 1).arg(l.target + 1).arg(pageObjects.size());
            return false;
        }
        // Asked before anything is built, so that annotsOf can be dereferenced further down.
        if (!annotsOf(pdf, offsets, pageObjects[size_t(l.page)])) {
            *error = QString("page %1 has links of its own").arg(l.page + 1);
            return false;
        }
    }

    // The tree: each item's parent is the nearest earlier item of a lower
    // level, or the outline itself.
    const int outline = size.captured(1).toInt();
    const int n = int(bookmarks.size());
    // Index -1 stands for the outline itself. With an outline number of 40, items 0, 1 and 2
    // become objects 41, 42 and 43.
    auto id = [outline](int i) { return i < 0 ? outline : outline + 1 + i; };
    std::vector<int> parent(size_t(n), -1), first(size_t(n), -1), last(size_t(n), -1), prev(size_t(n), -1),
        next(size_t(n), -1), count(size_t(n), 0);
    int topFirst = -1, topLast = -1;
    std::vector<int> open;  // the chain of items an item can go below
    for (int i = 0; i < n; ++i) {
        // Drops siblings and deeper items until a shallower one is on top. For levels 1, 2, 3, 2
        // the last item drops items 2 and 1 and goes below item 0, with item 1 as its previous
        // sibling. A skipped level does no harm: 1, 3 puts the second below the first.
        while (!open.empty() && bookmarks[size_t(open.back())].level >= bookmarks[size_t(i)].level)
            open.pop_back();
        const int p = open.empty() ? -1 : open.back();
        parent[size_t(i)] = p;
        int& f = p < 0 ? topFirst : first[size_t(p)];
        int& l = p < 0 ? topLast : last[size_t(p)];
        if (l >= 0) {
            next[size_t(l)] = i;
            prev[size_t(i)] = l;
        }
        if (f < 0)
            f = i;
        l = i;
        // Counts the item for every ancestor, not just its parent: levels 1, 2, 3, 2 give 3, 1, 0,
        // 0. A positive /Count shows the item opened, so the outline's own count is all n items.
        for (int a = p; a >= 0; a = parent[size_t(a)])
            ++count[size_t(a)];
        open.push_back(i);
    }

    QByteArray update = pdf.endsWith('\n') ? QByteArray() : QByteArray("\n");
    std::vector<std::pair<int, qint64>> written;
    auto add = [&](int number, const QByteArray& body) {
        // Taken before the body is added, so the offset points at the first digit of the object
        // number.
        written.emplace_back(number, pdf.size() + update.size());
        update += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    };
    // The old dictionary without its closing brackets, ready for more keys. It is written under
    // the same object number, and the newer table entry makes it replace the old one.
    QByteArray newCatalog = catalog.mid(catalog.indexOf("<<"));
    newCatalog = newCatalog.left(newCatalog.lastIndexOf(">>"));
    // PDF measures upwards from the bottom of the page, the callers downwards from the top: a top
    // of 100 on a page 842 high becomes 742.0. The null leaves the reader's zoom as it is.
    const auto destination = [&](int page, double top) {
        return "[" + QByteArray::number(pageObjects[size_t(page)]) + " 0 R /XYZ 0 " +
               QByteArray::number(pageHeights[size_t(page)] - top, 'f', 1) + " null]";
    };
    if (n == 0) {
        add(root, newCatalog + ">>");
    } else {
        add(root, newCatalog + "/Outlines " + QByteArray::number(outline) + " 0 R\n/PageMode /UseOutlines\n>>");
        add(outline, "<< /Type /Outlines /First " + QByteArray::number(id(topFirst)) + " 0 R /Last " +
                         QByteArray::number(id(topLast)) + " 0 R /Count " + QByteArray::number(n) + " >>");
    }
    for (int i = 0; i < n; ++i) {
        const Bookmark& b = bookmarks[size_t(i)];
        QByteArray item = "<< /Title " + pdfText(b.title) + " /Parent " + QByteArray::number(id(parent[size_t(i)])) +
                          " 0 R /Dest " + destination(b.page, b.top);
        if (prev[size_t(i)] >= 0)
            item += " /Prev " + QByteArray::number(id(prev[size_t(i)])) + " 0 R";
        if (next[size_t(i)] >= 0)
            item += " /Next " + QByteArray::number(id(next[size_t(i)])) + " 0 R";
        if (first[size_t(i)] >= 0)
            item += " /First " + QByteArray::number(id(first[size_t(i)])) + " 0 R /Last " +
                    QByteArray::number(id(last[size_t(i)])) + " 0 R /Count " + QByteArray::number(count[size_t(i)]);
        add(id(i), item + " >>");
    }
    // The links: an annotation each, listed by its page (the page object
    // written again with them).
    int number = id(n - 1) + 1;
    // Collected by page, so that a page with several links has its list written once.
    std::map<int, QByteArray> annots;
    for (const Link& l : links) {
        const double h = pageHeights[size_t(l.page)];
        // The flip swaps the edges: a rectangle from 100 to 120 below the top of an 842 page runs
        // from 722.0 to 742.0.
        add(number, "<< /Type /Annot /Subtype /Link /Rect [" + QByteArray::number(l.rect.left(), 'f', 1) + " " +
                        QByteArray::number(h - l.rect.bottom(), 'f', 1) + " " +
                        QByteArray::number(l.rect.right(), 'f', 1) + " " + QByteArray::number(h - l.rect.top(), 'f', 1) +
                        "] /Border [0 0 0] /Dest " + destination(l.target, l.top) + " >>");
        annots[l.page] += QByteArray::number(number) + " 0 R ";
        ++number;
    }
    for (const auto& [page, list] : annots) {
        const int array = *annotsOf(pdf, offsets, pageObjects[size_t(page)]);
        // The page already refers to its array, so writing the array again is enough; a page
        // without one must itself be written again with the key.
        if (array > 0) {
            add(array, "[ " + list + "]");
        } else {
            const QByteArray old = object(pdf, offsets, pageObjects[size_t(page)]);
            QByteArray body = old.mid(old.indexOf("<<"));
            body = body.left(body.lastIndexOf(">>"));
            add(pageObjects[size_t(page)], body + "/Annots [ " + list + "]\n>>");
        }
    }

    const qint64 xref = pdf.size() + update.size();
    update += "xref\n0 1\n0000000000 65535 f \n";
    // Every object gets a subsection of its own, so the numbers need be neither sorted nor
    // consecutive. The entry must be exactly 20 bytes, which the space before the line end makes
    // up.
    for (const auto& [objectNumber, offset] : written) {
        update += QByteArray::number(objectNumber) + " 1\n";
        update += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    // number is now one past the last object used, hence the new /Size. /Prev leads to the old
    // table, where the objects not written again are still found.
    update += "trailer\n<< /Size " + QByteArray::number(number) + " /Root " + QByteArray::number(root) +
              " 0 R" + (info > 0 ? " /Info " + QByteArray::number(info) + " 0 R" : QByteArray()) + " /Prev " +
              QByteArray::number(xrefAt) + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    pdf += update;
    return true;
}

}  // namespace manual
