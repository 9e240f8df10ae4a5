#include "ManualRender.h"

#include "SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <vector>

namespace manual {

namespace {

bool readCapped(const QString& path, qint64 cap, QByteArray* data, QString* error)
{
    std::string bytes, why;
    if (!safefile::readRegularFile(QFile::encodeName(path).toStdString(), size_t(cap), bytes, why)) {
        *error = QString("%1: %2").arg(path, QString::fromLocal8Bit(why.c_str()));
        return false;
    }
    *data = QByteArray(bytes.data(), int(bytes.size()));
    return true;
}

struct Picture {
    int position = 0;
    int length = 0;
    QTextImageFormat format;
};

// Chapters start on a new page and headings stand off the text before
// them; code blocks get a light ground so that commands stand apart; tables
// get single thin rules.
void shapeBlocks(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    bool first = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        bool changed = false;
        if (format.headingLevel() > 0) {
            format.setTopMargin(format.headingLevel() == 1 ? 0 : 10);
            format.setBottomMargin(4);
            changed = true;
        }
        if (format.headingLevel() == 1) {
            if (!first)
                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            first = false;
        }
        if (format.hasProperty(QTextFormat::BlockCodeFence)) {
            format.setBackground(QColor(238, 238, 238));
            changed = true;
        }
        if (changed) {
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
        }
    }
    // Code, in blocks and in the text, in the tree's monospaced font: the
    // reader gives it the desktop's fixed font, which without a desktop's
    // font settings is not a monospaced one.
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    std::vector<std::pair<int, int>> code;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const bool codeBlock = block.blockFormat().hasProperty(QTextFormat::BlockCodeFence);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (codeBlock || format.fontFixedPitch() || (!format.fontFamily().isEmpty() && format.fontFamily() == fixed))
                code.emplace_back(it.fragment().position(), it.fragment().length());
        }
    }
    QTextCharFormat mono;
    mono.setFontFamily("DejaVu Sans Mono");
    mono.setFontFixedPitch(true);
    for (const auto& [position, length] : code) {
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(mono);
    }
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setBorderCollapse(true);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorder(1);
            format.setBorderBrush(QColor(150, 150, 150));
            format.setCellPadding(3);
            format.setCellSpacing(0);
            table->setFormat(format);
        }
    }
}

}  // namespace

bool loadManual(const QString& markdownPath, QTextDocument& doc, QStringList* pictures, QString* error)
{
    QByteArray text;
    if (!readCapped(markdownPath, kMaxTextBytes, &text, error))
        return false;
    const QDir base = QFileInfo(markdownPath).absoluteDir();
    doc.setBaseUrl(QUrl::fromLocalFile(base.absolutePath() + "/"));
    doc.setMarkdown(QString::fromUtf8(text), QTextDocument::MarkdownDialectGitHub);

    std::vector<Picture> found;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                found.push_back({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    }
    for (Picture& picture : found) {
        const QString name = picture.format.name();
        const QUrl url(name);
        // Only pictures of the tree, beside the text: nothing is fetched.
        if (name.isEmpty() || !url.isRelative() || QDir::isAbsolutePath(name)) {
            *error = QString("picture \"%1\": only paths relative to the manual are allowed").arg(name);
            return false;
        }
        const QString file = base.filePath(url.path());
        QByteArray bytes;
        if (!readCapped(file, kMaxImageBytes, &bytes, error))
            return false;
        QImage image;
        if (!image.loadFromData(bytes) || image.isNull()) {
            *error = QString("%1: not a picture").arg(file);
            return false;
        }
        // On paper a picture is opaque: flattened onto white, it goes into
        // the PDF as one image, without a mask beside it.
        if (image.hasAlphaChannel()) {
            QImage flat(image.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter painter(&flat);
            painter.drawImage(0, 0, image);
            painter.end();
            image = flat;
        }
        doc.addResource(QTextDocument::ImageResource, url, image);
        const double scale = image.width() > kMaxImageWidth ? double(kMaxImageWidth) / image.width() : 1.0;
        picture.format.setWidth(image.width() * scale);
        picture.format.setHeight(image.height() * scale);
        QTextCursor cursor(&doc);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
        if (pictures)
            pictures->append(name);
    }
    shapeBlocks(doc);
    return true;
}

bool renderPdf(const QString& markdownPath, const QString& pdfPath, const QString& title, QString* error)
{
    QTextDocument doc;
    QFont font("DejaVu Sans");
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    if (!loadManual(markdownPath, doc, nullptr, error))
        return false;

    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        writer.setTitle(title);
        writer.setCreator("mixDeck ZQ640");
        // Without a page size of its own the document is laid out on the
        // writer's pages, with margins and page numbers.
        doc.print(&writer);
    }
    pdf.close();
    if (!pdf.data().startsWith("%PDF-")) {
        *error = "the PDF writer produced no document";
        return false;
    }
    std::string why;
    if (!safefile::writeFileAtomically(QFile::encodeName(pdfPath).toStdString(), pdf.data().toStdString(), why)) {
        *error = QString("%1: %2").arg(pdfPath, QString::fromStdString(why));
        return false;
    }
    return true;
}

}  // namespace manual
