// The operation manual from Markdown to PDF, with Qt's own Markdown reader
// and PDF writer. Pictures are the Markdown's image references, resolved
// against the Markdown file's folder and scaled to fit the page.
#pragma once

#include <QString>
#include <QStringList>

class QTextDocument;

namespace manual {

// Largest text and picture read; the tree's own files are far below.
inline constexpr qint64 kMaxTextBytes = 4 * 1024 * 1024;
inline constexpr qint64 kMaxImageBytes = 8 * 1024 * 1024;
// Widest a picture is drawn, in 96-dpi pixels: the text width of an A4
// page with the 2 cm margins QTextDocument prints with.
inline constexpr int kMaxImageWidth = 640;

// [main thread, a QGuiApplication exists] Reads the Markdown into doc and
// loads every picture it references into doc's resources, sized to fit.
// False with the reason when the text or a picture cannot be read.
bool loadManual(const QString& markdownPath, QTextDocument& doc, QStringList* pictures, QString* error);

// [main thread, a QGuiApplication exists] Writes the PDF (A4, numbered
// pages) whole, or leaves pdfPath as it was and says why.
bool renderPdf(const QString& markdownPath, const QString& pdfPath, const QString& title, QString* error);

}  // namespace manual
