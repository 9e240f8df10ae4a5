// The operation manual from Markdown to PDF, with Qt's own Markdown reader,
// text layout and PDF writer; the pages are cut from the laid-out text here.
// Pictures are the Markdown's image references, resolved against the
// Markdown file's folder.
#pragma once

#include <QString>
#include <QStringList>

class QImage;
class QTextDocument;

namespace manual {

// Largest text and picture read; the tree's own files are far below.
inline constexpr qint64 kMaxTextBytes = 4 * 1024 * 1024;
inline constexpr qint64 kMaxImageBytes = 8 * 1024 * 1024;
// Widest a picture is drawn, in 96-dpi pixels: the text width of an A4
// page with the 2 cm margins QTextDocument prints with.
inline constexpr int kMaxImageWidth = 640;

// A picture is printed at the density its file gives (a PNG's physical
// pixel size), which the picture maker chooses so that the picture's
// smallest label prints at least 2 mm high; 96 pixels an inch without one.
double printDpiOf(const QImage& picture);

// [main thread, a QGuiApplication exists] Reads the Markdown into doc and
// loads every picture it references into doc's resources, framed, sized to
// its printed size, at most kMaxImageWidth.
// False with the reason when the text or a picture cannot be read.
bool loadManual(const QString& markdownPath, QTextDocument& doc, QStringList* pictures, QString* error);

// What the first pages say: with a version, the PDF begins with a title
// page (title, version, date) and the contents with their page numbers.
struct Cover {
    QString title;
    QString version;
    QString date;
};

// [main thread, a QGuiApplication exists] Writes the PDF (A4, numbered
// pages, a bookmark per heading) whole, or leaves pdfPath as it was and
// says why. Chapters begin a page; a heading stays with what follows it,
// and so do a paragraph right before a table or ending in a colon and a
// table with a code block right under it;
// no page breaks inside a table row, a code line or a code span; a table
// cut by a page repeats its header row. A picture alone in its paragraph is
// a figure: drawn at its density (printDpiOf), without loss (never as
// JPEG), with a
// frame, a numbered caption under it ("Figure N. " and the picture's
// Markdown title, else its alt text); one wider than the text ends the page
// at its place and goes on a landscape page of its own, the text going on
// on the next page.
bool renderPdf(const QString& markdownPath, const QString& pdfPath, const Cover& cover, QString* error);
inline bool renderPdf(const QString& markdownPath, const QString& pdfPath, const QString& title, QString* error)
{
    return renderPdf(markdownPath, pdfPath, Cover{title, QString(), QString()}, error);
}

}  // namespace manual
