#include "PdfOutline.h"

#include <QRegularExpression>

namespace manual {

namespace {

// The classic cross-reference table that starts at `at`: object number ->
// offset of its "N 0 obj".
bool readXref(const QByteArray& pdf, int at, std::vector<qint64>* offsets)
{
    if (at < 0 || !pdf.mid(at, 4).startsWith("xref"))
        return false;
    int pos = pdf.indexOf('\n', at) + 1;
    while (pos > 0 && pos < pdf.size() && !pdf.mid(pos, 7).startsWith("trailer")) {
        const int eol = pdf.indexOf('\n', pos);
        if (eol < 0)
            return false;
        const QList<QByteArray> head = pdf.mid(pos, eol - pos).trimmed().split(' ');
        bool ok1 = false, ok2 = false;
        const int first = head.size() == 2 ? head[0].toInt(&ok1) : 0;
        const int count = head.size() == 2 ? head[1].toInt(&ok2) : 0;
        if (!ok1 || !ok2 || first < 0 || count < 0 || count > 1000000)
            return false;
        pos = eol + 1;
        if (offsets->size() < size_t(first + count))
            offsets->resize(size_t(first + count), -1);
        for (int i = 0; i < count; ++i, pos += 20) {
            if (pos + 20 > pdf.size())
                return false;
            const QByteArray entry = pdf.mid(pos, 18);
            if (entry.endsWith('n'))
                (*offsets)[size_t(first + i)] = entry.left(10).toLongLong();
        }
    }
    return pos > 0 && pos < pdf.size();
}

QByteArray object(const QByteArray& pdf, const std::vector<qint64>& offsets, int number)
{
    if (number <= 0 || size_t(number) >= offsets.size() || offsets[size_t(number)] < 0)
        return QByteArray();
    const int start = int(offsets[size_t(number)]);
    const int end = pdf.indexOf("endobj", start);
    return end < 0 ? QByteArray() : pdf.mid(start, end - start);
}

int reference(const QByteArray& text, const char* key)
{
    const QRegularExpression re(QString("%1\\s+(\\d+)\\s+0\\s+R").arg(QRegularExpression::escape(key)));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A text as a PDF string: UTF-16BE with its byte-order mark, in hexadecimal.
QByteArray pdfText(const QString& text)
{
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return "<" + bytes.toHex().toUpper() + ">";
}

}  // namespace

bool addOutline(QByteArray& pdf, const std::vector<Bookmark>& bookmarks, QString* error)
{
    if (bookmarks.empty())
        return true;
    const int startxref = pdf.lastIndexOf("startxref");
    const int xrefAt = startxref < 0 ? -1 : pdf.mid(startxref + 9, 24).trimmed().split('\n').value(0).trimmed().toInt();
    std::vector<qint64> offsets;
    if (startxref < 0 || !readXref(pdf, xrefAt, &offsets)) {
        *error = "the PDF has no cross-reference table this can read";
        return false;
    }
    const int trailerAt = pdf.indexOf("trailer", xrefAt);
    const QByteArray trailer = pdf.mid(trailerAt, startxref - trailerAt);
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

    // The tree: each item's parent is the nearest earlier item of a lower
    // level, or the outline itself.
    const int outline = size.captured(1).toInt();
    const int n = int(bookmarks.size());
    auto id = [outline](int i) { return i < 0 ? outline : outline + 1 + i; };
    std::vector<int> parent(size_t(n), -1), first(size_t(n), -1), last(size_t(n), -1), prev(size_t(n), -1),
        next(size_t(n), -1), count(size_t(n), 0);
    int topFirst = -1, topLast = -1;
    std::vector<int> open;  // the chain of items an item can go below
    for (int i = 0; i < n; ++i) {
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
        for (int a = p; a >= 0; a = parent[size_t(a)])
            ++count[size_t(a)];
        open.push_back(i);
    }

    QByteArray update = pdf.endsWith('\n') ? QByteArray() : QByteArray("\n");
    std::vector<std::pair<int, qint64>> written;
    auto add = [&](int number, const QByteArray& body) {
        written.emplace_back(number, pdf.size() + update.size());
        update += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    };
    QByteArray newCatalog = catalog.mid(catalog.indexOf("<<"));
    newCatalog = newCatalog.left(newCatalog.lastIndexOf(">>"));
    add(root, newCatalog + "/Outlines " + QByteArray::number(outline) + " 0 R\n/PageMode /UseOutlines\n>>");
    add(outline, "<< /Type /Outlines /First " + QByteArray::number(id(topFirst)) + " 0 R /Last " +
                     QByteArray::number(id(topLast)) + " 0 R /Count " + QByteArray::number(n) + " >>");
    for (int i = 0; i < n; ++i) {
        const Bookmark& b = bookmarks[size_t(i)];
        const double y = pageHeights[size_t(b.page)] - b.top;
        QByteArray item = "<< /Title " + pdfText(b.title) + " /Parent " + QByteArray::number(id(parent[size_t(i)])) +
                          " 0 R /Dest [" + QByteArray::number(pageObjects[size_t(b.page)]) + " 0 R /XYZ 0 " +
                          QByteArray::number(y, 'f', 1) + " null]";
        if (prev[size_t(i)] >= 0)
            item += " /Prev " + QByteArray::number(id(prev[size_t(i)])) + " 0 R";
        if (next[size_t(i)] >= 0)
            item += " /Next " + QByteArray::number(id(next[size_t(i)])) + " 0 R";
        if (first[size_t(i)] >= 0)
            item += " /First " + QByteArray::number(id(first[size_t(i)])) + " 0 R /Last " +
                    QByteArray::number(id(last[size_t(i)])) + " 0 R /Count " + QByteArray::number(count[size_t(i)]);
        add(id(i), item + " >>");
    }

    const qint64 xref = pdf.size() + update.size();
    update += "xref\n0 1\n0000000000 65535 f \n";
    for (const auto& [number, offset] : written) {
        update += QByteArray::number(number) + " 1\n";
        update += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    update += "trailer\n<< /Size " + QByteArray::number(id(n - 1) + 1) + " /Root " + QByteArray::number(root) +
              " 0 R" + (info > 0 ? " /Info " + QByteArray::number(info) + " 0 R" : QByteArray()) + " /Prev " +
              QByteArray::number(xrefAt) + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    pdf += update;
    return true;
}

}  // namespace manual
