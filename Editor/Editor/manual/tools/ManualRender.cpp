#include "ManualRender.h"

#include "PdfOutline.h"
#include "SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QAbstractTextDocumentLayout>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace manual {

namespace {

// A font of the print, laid out without ligatures: the PDF's text then
// holds the letters themselves ("fi", not U+FB01), which a search in the
// viewer and a copy out of it meet.
QFont printFont(const QString& family)
{
    QFont font(family);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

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

// A thin grey frame on the picture's outermost pixels, so that a window
// with a light edge stands apart from the paper.
void frame(QImage& image)
{
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, 0, image.width() - 1, image.height() - 1));
}

struct Picture {
    int position = 0;
    int length = 0;
    QTextImageFormat format;
};

// Headings stand off the text before them; code blocks get a light ground so that commands stand apart; tables
// get single thin rules, and their cells room between text and rule.
void shapeBlocks(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        bool changed = false;
        if (format.headingLevel() > 0) {
            format.setTopMargin(format.headingLevel() == 1 ? 0 : 10);
            format.setBottomMargin(4);
            changed = true;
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
            // After a code block the reader opens the first cell with an
            // empty block in the header's weight and puts the cell's text
            // below it in plain weight: the text goes back up, in that weight.
            const QTextTableCell first = table->cellAt(0, 0);
            const QTextBlock empty = doc.findBlock(first.firstPosition());
            const QTextBlock text = empty.next();
            if (empty.text().isEmpty() && text.isValid() && text.position() < first.lastPosition()) {
                const QTextCharFormat weight = empty.charFormat();
                cursor.setPosition(text.position());
                cursor.setPosition(text.position() + text.length() - 1, QTextCursor::KeepAnchor);
                QTextCharFormat bold;
                bold.setFontWeight(weight.fontWeight());
                cursor.mergeCharFormat(bold);
                cursor.setBlockFormat(empty.blockFormat());
                cursor.setPosition(empty.position());
                cursor.deleteChar();
            }
            QTextTableFormat format = table->format();
            format.setBorderCollapse(true);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorder(1);
            format.setBorderBrush(QColor(150, 150, 150));
            format.setCellPadding(5);
            format.setCellSpacing(0);
            // Apart from a code block right under it.
            format.setBottomMargin(6);
            table->setFormat(format);
        }
    }
    // No ligatures anywhere, whatever font a piece was given (printFont).
    QTextCharFormat noLigatures;
    noLigatures.setFontStyleStrategy(QFont::PreferNoShaping);
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(noLigatures);
}

}  // namespace

// The document draws a picture at its format's size times the paint
// device's density over Qt's default one (a screen's, 100 without one):
// the factor a format's size is divided by to be printed as it says.
static double imageDrawScale(const QTextDocument& doc)
{
    const QPaintDevice* device = doc.documentLayout()->paintDevice();
    if (!device)
        return 1.0;
    double defaultDpi = 100;
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        defaultDpi = 96;
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        defaultDpi = qRound(screen->logicalDotsPerInchY());
    return device->logicalDpiY() / defaultDpi;
}

double printDpiOf(const QImage& picture)
{
    // A picture without a density has the one Qt gives every new image.
    if (picture.dotsPerMeterX() == QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX())
        return 96;
    const double dpi = picture.dotsPerMeterX() * 0.0254;
    // Below a screen's density a picture would print larger than the
    // program shows it; a density beyond any printer's is no density.
    return dpi >= 96 && dpi <= 1200 ? dpi : 96;
}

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
            flat.setDotsPerMeterX(image.dotsPerMeterX());
            flat.setDotsPerMeterY(image.dotsPerMeterY());
            flat.fill(Qt::white);
            QPainter painter(&flat);
            painter.drawImage(0, 0, image);
            painter.end();
            image = flat;
        }
        // In the document's 96-dpi pixels.
        const double printed = 96.0 / printDpiOf(image);
        const double scale =
            image.width() * printed > kMaxImageWidth ? double(kMaxImageWidth) / image.width() : printed;
        frame(image);
        // The document looks its resources up by the name resolved against
        // its base: kept under that name, or it reads the file again itself.
        doc.addResource(QTextDocument::ImageResource, doc.baseUrl().resolved(url), image);
        picture.format.setWidth(image.width() * scale / imageDrawScale(doc));
        picture.format.setHeight(image.height() * scale / imageDrawScale(doc));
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

namespace {

// The writer's unit: a 96th of an inch.
constexpr double kDpi = 96;

constexpr double kMm = kDpi / 25.4;
constexpr double kPoint = kDpi / 72;
const QSizeF kA4(210 * kMm, 297 * kMm);
constexpr double kMargin = 20 * kMm;      // portrait pages: the text is 170 mm wide
constexpr double kWideMargin = 10 * kMm;  // a landscape page of a wide figure
constexpr double kTextWidth = 210 * kMm - 2 * kMargin;
constexpr double kTextHeight = 297 * kMm - 2 * kMargin;

// How far the descenders of a line reach below its box, at most; a line's
// letters begin farther below its top (2 pt below a 10-point line's top).
constexpr double kLineOverhang = 1.5;

// A table of at most this many rows (its header included) is not cut.
constexpr int kShortTableRows = 6;
// The height of the last lines of a chapter that go on a page together:
// about six lines of text.
constexpr double kChapterTail = 100;

constexpr int kCodeObject = QTextFormat::UserObject + 1;
constexpr int kCodeText = QTextFormat::UserProperty + 1;
constexpr int kFloatFigure = QTextFormat::UserProperty + 2;
constexpr int kCodeTail = QTextFormat::UserProperty + 3;      // punctuation right after a code word
constexpr int kCodeTailFont = QTextFormat::UserProperty + 4;
constexpr int kCodeFont = QTextFormat::UserProperty + 5;     // the word's own font
constexpr int kDeferred = QTextFormat::UserProperty + 6;     // a figure moved below the text after it

// A word of code drawn as one piece, so that lines break only at its
// spaces, never inside a path or an option. It is drawn in its own font
// (kCodeFont); its format's font is the text's around it, which a list's
// bullet before it takes.
class CodeWord : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) override
    {
        QPaintDevice* device = doc->documentLayout()->paintDevice();
        const QFontMetricsF metrics(format.property(kCodeFont).value<QFont>(), device);
        const QFontMetricsF tail(format.property(kCodeTailFont).value<QFont>(), device);
        return QSizeF(metrics.horizontalAdvance(format.stringProperty(kCodeText)) +
                          tail.horizontalAdvance(format.stringProperty(kCodeTail)),
                      metrics.ascent());
    }
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) override
    {
        painter->save();
        const QFont font = format.property(kCodeFont).value<QFont>();
        painter->setFont(font);
        painter->setPen(Qt::black);
        const QString word = format.stringProperty(kCodeText);
        painter->drawText(QPointF(rect.left(), rect.bottom()), word);
        if (!format.stringProperty(kCodeTail).isEmpty()) {
            const double x = rect.left() + QFontMetricsF(font, painter->device()).horizontalAdvance(word);
            painter->setFont(format.property(kCodeTailFont).value<QFont>());
            painter->drawText(QPointF(x, rect.bottom()), format.stringProperty(kCodeTail));
        }
        painter->restore();
    }
};

// Code in blocks and in the text becomes words drawn whole; the blanks
// between them stay text.
void holdCodeWordsTogether(QTextDocument& doc)
{
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    struct Piece {
        int position, length;
        QTextCharFormat format;
        QString text;
        bool block;
        QString tail;  // punctuation that follows, kept on the line of the last word
        QFont tailFont;
    };
    std::vector<Piece> pieces;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const bool codeBlock = block.blockFormat().hasProperty(QTextFormat::BlockCodeFence);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat() || format.objectType() != QTextFormat::NoObject)
                continue;
            if (codeBlock || format.fontFixedPitch() || (!format.fontFamily().isEmpty() && format.fontFamily() == fixed))
                pieces.push_back({fragment.position(), fragment.length(), format, fragment.text(), codeBlock, {}, {}});
        }
    }
    QTextCursor cursor(&doc);
    for (Piece& piece : pieces) {
        if (piece.block || piece.text.isEmpty() || piece.text.back().isSpace())
            continue;
        const QTextBlock block = doc.findBlock(piece.position);
        const QString after = block.text().mid(piece.position + piece.length - block.position());
        int n = 0;
        while (n < after.size() && QString(".,;:!?)").contains(after[n]))
            ++n;
        if (n == 0)
            continue;
        QTextCursor at(&doc);
        at.setPosition(piece.position + piece.length + 1);
        piece.tail = after.left(n);
        // Every attribute set, so that the painter's own font fills none in.
        const QFont around = at.charFormat().font().resolve(doc.defaultFont());
        piece.tailFont = printFont(around.family());
        piece.tailFont.setPointSizeF(around.pointSizeF());
        piece.tailFont.setWeight(around.weight());
        piece.tailFont.setItalic(around.italic());
    }
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        QTextCharFormat text = piece->format;
        QFont mono = printFont("DejaVu Sans Mono");
        const double size = text.fontPointSize() > 0 ? text.fontPointSize() : doc.defaultFont().pointSizeF();
        mono.setPointSizeF(size * (piece->block ? 0.85 : 0.9));
        mono.setBold(text.fontWeight() > QFont::Normal);
        text.setFont(mono);
        text.setFontFixedPitch(true);
        QTextCharFormat word = text;
        QFont plain = printFont(doc.defaultFont().family());
        plain.setPointSizeF(size);
        plain.setBold(mono.bold());
        word.setFont(plain);
        word.setFontFixedPitch(false);
        word.setProperty(kCodeFont, mono);
        word.setObjectType(kCodeObject);
        cursor.setPosition(piece->position);
        cursor.setPosition(piece->position + piece->length + piece->tail.size(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        const QString& t = piece->text;
        for (int i = 0; i < t.size();) {
            const bool blank = t[i].isSpace();
            int j = i;
            while (j < t.size() && t[j].isSpace() == blank)
                ++j;
            if (blank) {
                cursor.insertText(t.mid(i, j - i), text);
            } else {
                QTextCharFormat thisWord = word;
                thisWord.setProperty(kCodeText, t.mid(i, j - i));
                if (j == t.size() && !piece->tail.isEmpty()) {
                    thisWord.setProperty(kCodeTail, piece->tail);
                    thisWord.setProperty(kCodeTailFont, piece->tailFont);
                }
                cursor.insertText(QString(QChar::ObjectReplacementCharacter), thisWord);
            }
            i = j;
        }
    }
}

// A word with a hyphen in a quoted text ("read-only", "zq640-handover")
// drawn as one piece, so that a line never breaks at its hyphen: the
// message stays whole for a search and a copy. The word takes what sticks
// to it (quotes, punctuation), so that no break falls beside it either.
void holdQuotedHyphensTogether(QTextDocument& doc)
{
    struct Piece {
        int position;
        QString text;
        QTextCharFormat format;
    };
    std::vector<Piece> pieces;
    const QRegularExpression hyphenated("\\w-\\w");
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().hasProperty(QTextFormat::BlockCodeFence))
            continue;
        const QString text = block.text();
        std::vector<int> quotes;
        for (int i = 0; i < text.size(); ++i)
            if (text[i] == '"')
                quotes.push_back(i);
        for (size_t q = 0; q + 1 < quotes.size(); q += 2) {
            int i = quotes[q];
            while (i > 0 && !text[i - 1].isSpace())
                --i;
            while (i <= quotes[q + 1]) {
                int j = i;
                while (j < text.size() && !text[j].isSpace())
                    ++j;
                const QString word = text.mid(i, j - i);
                if (word.contains(hyphenated) && !word.contains(QChar::ObjectReplacementCharacter)) {
                    // One format throughout, or it is left as it is.
                    QTextCursor at(&doc);
                    at.setPosition(block.position() + i + 1);
                    const QTextCharFormat format = at.charFormat();
                    bool alike = true;
                    for (int k = i + 2; k <= j && alike; ++k) {
                        at.setPosition(block.position() + k);
                        alike = at.charFormat() == format;
                    }
                    if (alike)
                        pieces.push_back({block.position() + i, word, format});
                }
                i = j + 1;
            }
        }
    }
    QTextCursor cursor(&doc);
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        QTextCharFormat word = piece->format;
        const QFont around = word.font().resolve(doc.defaultFont());
        QFont font = printFont(around.family());
        font.setPointSizeF(around.pointSizeF());
        font.setWeight(around.weight());
        font.setItalic(around.italic());
        word.setObjectType(kCodeObject);
        word.setProperty(kCodeText, piece->text);
        word.setProperty(kCodeFont, font);
        cursor.setPosition(piece->position);
        cursor.setPosition(piece->position + piece->text.size(), QTextCursor::KeepAnchor);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), word);
    }
}

struct Figure {
    QImage image;
    QString caption;
};

// Pictures alone in their paragraph become numbered figures with a caption
// below; those wider than the text are taken out of the flow (their place
// is marked) to be drawn on a landscape page of their own.
std::vector<Figure> makeFigures(QTextDocument& doc)
{
    std::vector<Figure> floats;
    int number = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.text().trimmed() != QString(QChar::ObjectReplacementCharacter))
            continue;
        QTextImageFormat image;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                image = it.fragment().charFormat().toImageFormat();
        if (!image.isValid())
            continue;
        QString caption = image.stringProperty(QTextFormat::ImageTitle).trimmed();
        if (caption.isEmpty())
            caption = image.stringProperty(QTextFormat::ImageAltText).trimmed();
        caption = QString("Figure %1. %2").arg(++number).arg(caption);
        const QImage picture = doc.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();

        QTextCursor cursor(block);
        QTextBlockFormat centred = block.blockFormat();
        centred.setAlignment(Qt::AlignHCenter);
        centred.setTopMargin(6);
        centred.setBottomMargin(2);
        const QSizeF printed = QSizeF(picture.size()) * (kDpi / printDpiOf(picture));
        if (printed.width() > kTextWidth) {
            centred.setProperty(kFloatFigure, int(floats.size()));
            floats.push_back({picture, caption});
            cursor.setPosition(block.position());
            cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            QTextCharFormat tiny;
            tiny.setFontPointSize(1);
            cursor.setBlockCharFormat(tiny);
            centred.setTopMargin(0);
            centred.setBottomMargin(0);
            cursor.setBlockFormat(centred);
            continue;
        }
        image.setWidth(printed.width() / imageDrawScale(doc));
        image.setHeight(printed.height() / imageDrawScale(doc));
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(image);
        cursor.setBlockFormat(centred);
        cursor.movePosition(QTextCursor::EndOfBlock);
        QTextBlockFormat below = centred;
        below.setTopMargin(2);
        below.setBottomMargin(8);
        QTextCharFormat captionText;
        captionText.setFontItalic(true);
        captionText.setFontPointSize(9);
        cursor.insertBlock(below, captionText);
        cursor.insertText(caption);
        block = cursor.block();
    }
    return floats;
}

struct Heading {
    int level;
    QString text;
    QTextBlock block;
};

// A piece of the laid-out text that a page break must not cut.
struct Atom {
    double top, bottom;
    bool keepWithNext = false;
    bool breakBefore = false;
    int table = -1, row = -1;  // a table's row
    int floatFigure = -1;      // the place of a figure taken out of the flow
    int heading = -1;
    bool leadIn = false;  // a paragraph's last line: it stays with a table right after it
};

struct TableRows {
    QRectF frame;
    double headerBottom;
    double left, right;  // the outer borders' middles (the frame reaches past the right one)
};

struct Page {
    double start = 0, end = 0;
    int headerTable = -1;      // the table whose header row is repeated on top
    int continuesTable = -1;   // the table cut at the page's foot
    std::vector<int> floats;
    bool empty = true;
    // What the page leaves out at its top: the descenders of the line
    // before, which reach a little below that line's box.
    double trim = 0;
};

void blockAtoms(QAbstractTextDocumentLayout* layout, const QTextBlock& block, int heading, std::vector<Atom>& atoms)
{
    const QRectF rect = layout->blockBoundingRect(block);
    const QTextLayout* lines = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    if (format.hasProperty(kFloatFigure)) {
        Atom a{rect.top(), rect.top()};
        a.floatFigure = format.intProperty(kFloatFigure);
        atoms.push_back(a);
        return;
    }
    // A code line, a picture or a heading is one piece; other text breaks
    // between its lines.
    const bool whole = format.hasProperty(QTextFormat::BlockCodeFence) || heading >= 0 ||
                       block.text() == QString(QChar::ObjectReplacementCharacter);
    if (whole || lines->lineCount() == 0) {
        Atom a{rect.top(), rect.bottom()};
        a.heading = heading;
        atoms.push_back(a);
        return;
    }
    // No line alone at the foot or the head of a page. The lines stand
    // below the block's top margin, where its layout is placed: a page that
    // begins with a line begins at its top, not above it, where the line
    // before it reaches with its descenders.
    const int n = lines->lineCount();
    const double top = lines->position().y();
    for (int i = 0; i < n; ++i) {
        const QTextLine line = lines->lineAt(i);
        Atom a{top + line.y(), top + line.y() + line.height()};
        a.keepWithNext = i + 1 < n && (i == 0 || i == n - 2);
        atoms.push_back(a);
    }
}

// The pieces of the body in order, with what must stay together.
std::vector<Atom> atomsOf(QTextDocument& doc, const std::vector<Heading>& headings, std::vector<TableRows>& tables)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    std::vector<Atom> atoms;
    bool first = true;
    // The last table's last row, and the piece that follows it right under.
    int tableEnd = -1, underTable = -1;
    for (QTextFrame::iterator it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextTable* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            // The paragraph that leads to a table goes with its first rows.
            if (!atoms.empty() && atoms.back().leadIn)
                atoms.back().keepWithNext = true;
            const QTextTableFormat format = table->format();
            const double pad = format.cellPadding() + format.border();
            const QRectF frame = layout->frameBoundingRect(table);
            const int index = int(tables.size());
            std::vector<double> tops(size_t(table->rows()), 1e12), bottoms(size_t(table->rows()), -1e12);
            double left = 1e12, right = -1e12;
            for (int r = 0; r < table->rows(); ++r) {
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    if (!cell.isValid() || cell.row() != r)
                        continue;
                    const QRectF a = layout->blockBoundingRect(cell.firstCursorPosition().block());
                    const QRectF b = layout->blockBoundingRect(cell.lastCursorPosition().block());
                    tops[size_t(r)] = std::min(tops[size_t(r)], a.top() - pad);
                    bottoms[size_t(r)] = std::max(bottoms[size_t(r)], b.bottom() + pad);
                    left = std::min(left, a.left() - format.cellPadding() - format.border() / 2);
                    right = std::max(right, a.right() + format.cellPadding() + format.border() / 2);
                }
            }
            // A short table moves whole; a longer one keeps its header with
            // two rows, and leaves no row alone at a page's head.
            const int rows = table->rows();
            const bool whole = rows <= kShortTableRows || frame.height() <= kTextHeight / 4;
            for (int r = 0; r < rows; ++r) {
                Atom a{r == 0 ? frame.top() : tops[size_t(r)], r + 1 == rows ? frame.bottom() : bottoms[size_t(r)]};
                a.table = index;
                a.row = r;
                a.keepWithNext = r + 1 < rows && (whole || r <= 1 || r == rows - 2);
                atoms.push_back(a);
            }
            tables.push_back({frame, table->rows() > 1 ? tops[1] : frame.bottom(), left, right});
            tableEnd = int(atoms.size()) - 1;
            underTable = int(atoms.size());
            first = false;
            continue;
        }
        const QTextBlock block = it.currentBlock();
        if (!block.isValid())
            continue;
        int heading = -1;
        for (size_t h = 0; h < headings.size(); ++h)
            if (headings[h].block == block)
                heading = int(h);
        const size_t before = atoms.size();
        blockAtoms(layout, block, heading, atoms);
        if (underTable >= 0 && size_t(underTable) == before && block.text().isEmpty() &&
            !block.blockFormat().hasProperty(QTextFormat::BlockCodeFence))
            underTable = int(atoms.size());
        if (atoms.size() == before)
            continue;
        // A paragraph's last line; one that ends in a colon leads to what
        // follows, whatever that is.
        const bool paragraph = heading < 0 && !block.blockFormat().hasProperty(QTextFormat::BlockCodeFence) &&
                               atoms.back().floatFigure < 0 &&
                               block.text() != QString(QChar::ObjectReplacementCharacter);
        if (paragraph) {
            atoms.back().leadIn = true;
            if (block.text().trimmed().endsWith(':'))
                atoms.back().keepWithNext = true;
        }
        Atom& a = atoms[before];
        if (heading >= 0) {
            a.keepWithNext = true;
            a.breakBefore = headings[size_t(heading)].level == 1 && !first;
        }
        // A picture stays with its caption; the lines of a short piece of
        // code stay together.
        if (block.text() == QString(QChar::ObjectReplacementCharacter))
            a.keepWithNext = true;
        if (block.blockFormat().hasProperty(QTextFormat::BlockCodeFence)) {
            // An example right under a table (the empty block the layout
            // puts after a table between them) goes with it.
            if (underTable >= 0 && size_t(underTable) == before)
                for (size_t j = size_t(tableEnd); j < before; ++j)
                    atoms[j].keepWithNext = true;
            int run = 0;
            QTextBlock b = block;
            for (; b.isValid() && b.blockFormat().hasProperty(QTextFormat::BlockCodeFence) && run < 16; b = b.next())
                ++run;
            const QTextBlock following = block.next();
            a.keepWithNext = run < 16 && following.isValid() &&
                             following.blockFormat().hasProperty(QTextFormat::BlockCodeFence);
        }
        first = false;
    }
    // A chapter's last lines stay together, so that its last page is not
    // left with a line or two.
    for (size_t end = 0; end < atoms.size(); ++end) {
        if (end + 1 < atoms.size() && !atoms[end + 1].breakBefore)
            continue;
        for (size_t j = end; j-- > 0;) {
            if (atoms[j + 1].breakBefore || atoms[j].breakBefore || atoms[j].floatFigure >= 0 ||
                atoms[j + 1].floatFigure >= 0 || atoms[end].bottom - atoms[j + 1].top >= kChapterTail)
                break;
            atoms[j].keepWithNext = true;
        }
    }
    return atoms;
}

std::vector<Page> paginate(const std::vector<Atom>& atoms, const std::vector<TableRows>& tables, double height)
{
    std::vector<Page> pages(1);
    auto room = [&](const Page& p) {
        return height - (p.headerTable >= 0 ? tables[size_t(p.headerTable)].headerBottom -
                                                  tables[size_t(p.headerTable)].frame.top()
                                            : 0);
    };
    for (size_t i = 0; i < atoms.size(); ++i) {
        const Atom& a = atoms[i];
        Page& page = pages.back();
        if (a.floatFigure >= 0) {
            // The text before the figure ends its page and the text after
            // it begins the next, so that no text is cut by it.
            if (page.empty) {
                (pages.size() > 1 ? pages[pages.size() - 2] : page).floats.push_back(a.floatFigure);
                continue;
            }
            page.floats.push_back(a.floatFigure);
            page.end = a.top;
            Page next;
            next.start = a.top;
            pages.push_back(next);
            continue;
        }
        // What must stay with this piece, as far as it fits on a page: a
        // heading and its lead-in keep together before a picture too tall to
        // join them.
        size_t k = i;
        while (atoms[k].keepWithNext && k + 1 < atoms.size() && atoms[k + 1].bottom - a.top <= height - 40)
            ++k;
        // The group goes on one page, decided here once: a piece inside it
        // does not decide again with a group of its own that reaches farther.
        size_t last = i;
        while (last < k && atoms[last + 1].floatFigure < 0)
            ++last;
        if (page.empty) {
            page.start = a.top;
            page.empty = false;
            i = last;
            continue;
        }
        const double bottom = atoms[k].bottom;
        if (a.breakBefore || bottom > page.start + room(page)) {
            // What the layout draws of the next piece above its top (a
            // table's border) stays off this page.
            page.end = std::min(a.top, std::max(page.start, atoms[i - 1].bottom));
            Page next;
            next.start = a.top;
            next.empty = false;
            // A line of text has room above its letters; a table's border
            // stands at its top.
            if (a.table < 0)
                next.trim = kLineOverhang;
            if (a.table >= 0 && a.row > 0) {
                next.headerTable = a.table;
                page.continuesTable = a.table;
            }
            pages.push_back(next);
        }
        i = last;
    }
    pages.back().end = atoms.empty() ? 0 : atoms.back().bottom;
    return pages;
}

// A figure's picture in the flow (a word of code is an object too).
bool isPicture(const QTextBlock& block)
{
    return block.text() == QString(QChar::ObjectReplacementCharacter) && block.begin() != block.end() &&
           block.begin().fragment().charFormat().isImageFormat() && !QTextCursor(block).currentTable();
}

// A figure too tall for what is left of its page, which takes its lead-in
// (a heading, a line ending in a colon) with it to the next page, leaves
// that page a quarter blank or more. One such run of figures (pictures with their
// captions) goes instead after the text that follows it, as much of it as
// fits in the blank, up to the chapter's end or the next figure; its
// lead-in, if it ends in a colon, then ends in a full stop, for the figure
// is no longer right below it. True if a figure was moved.
bool deferFigure(QTextDocument& doc, const std::vector<Atom>& atoms, const std::vector<Page>& pages,
                 const std::vector<TableRows>& tables, double height)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (size_t p = 0; p + 1 < pages.size(); ++p) {
        const Page& page = pages[p];
        const double room = height - (page.headerTable >= 0 ? tables[size_t(page.headerTable)].headerBottom -
                                                                  tables[size_t(page.headerTable)].frame.top()
                                                            : 0);
        if (page.end - page.start > room * 3 / 4 || !page.floats.empty())
            continue;
        const double next = pages[p + 1].start;
        // A chapter that ends here leaves the rest of its page blank.
        const auto opening = std::find_if(atoms.begin(), atoms.end(), [&](const Atom& a) { return a.top >= next; });
        if (opening == atoms.end() || opening->breakBefore)
            continue;
        // The first picture on the next page, below no more than its lead-in.
        QTextBlock first;
        for (QTextBlock b = doc.findBlock(0); b.isValid(); b = b.next())
            if (isPicture(b) && layout->blockBoundingRect(b).top() >= page.end && !b.blockFormat().hasProperty(kDeferred)) {
                first = b;
                break;
            }
        if (!first.isValid() || first.blockFormat().hasProperty(kDeferred) ||
            layout->blockBoundingRect(first).top() - next > 150 || first.previous().blockFormat().headingLevel() > 0)
            continue;
        // The run: pictures with their captions and the places of wide
        // figures, one after another, which keep their order.
        QTextBlock last = first.next();  // the caption
        for (QTextBlock b = last.next(); b.isValid(); b = b.next()) {
            if (b.blockFormat().hasProperty(kFloatFigure))
                last = b;
            else if (isPicture(b) && b.next().isValid())
                last = b = b.next();
            else
                break;
        }
        const double runHeight = layout->blockBoundingRect(last).bottom() - layout->blockBoundingRect(first).top();
        // The text after the run that fits in the blank; it ends with a
        // block of text the figure can follow.
        QTextBlock after;
        for (QTextBlock b = last.next(); b.isValid(); b = b.next()) {
            const QTextBlockFormat f = b.blockFormat();
            // Nor past a line that names a figure: it leads to its own.
            if (f.headingLevel() == 1 || f.hasProperty(kFloatFigure) || isPicture(b) ||
                b.text().contains(QRegularExpression("\\bFigures? \\d")))
                break;
            if (layout->blockBoundingRect(b).bottom() - runHeight > page.start + room - 2)
                break;
            if (b.layout()->lineCount() == 0 || f.headingLevel() > 0)
                continue;
            const bool code = f.hasProperty(QTextFormat::BlockCodeFence);
            if (code && b.next().isValid() && b.next().blockFormat().hasProperty(QTextFormat::BlockCodeFence))
                continue;
            // Not inside a table, and not before what a line ending in a
            // colon leads to.
            if (QTextCursor(b).currentTable() || b.text().trimmed().endsWith(':'))
                continue;
            after = b;
        }
        if (!after.isValid())
            continue;
        QTextCursor cursor(&doc);
        cursor.beginEditBlock();
        cursor.setPosition(after.position() + after.length() - 1);
        for (QTextBlock b = first;; b = b.next()) {
            QTextBlockFormat format = b.blockFormat();
            if (isPicture(b))
                format.setProperty(kDeferred, true);
            QTextCharFormat text = b.charFormat();
            cursor.insertBlock(format, text);
            for (auto it = b.begin(); !it.atEnd(); ++it)
                cursor.insertText(it.fragment().text(), it.fragment().charFormat());
            if (b == last)
                break;
        }
        const QTextBlock leadIn = first.previous();
        cursor.setPosition(leadIn.position() + leadIn.length() - 1);
        cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        const QString text = leadIn.text();
        int end = text.size();
        while (end > 0 && text[end - 1].isSpace())
            --end;
        if (end > 0 && text[end - 1] == ':' && !leadIn.blockFormat().hasProperty(QTextFormat::BlockCodeFence)) {
            cursor.setPosition(leadIn.position() + end - 1);
            cursor.setPosition(leadIn.position() + end, QTextCursor::KeepAnchor);
            cursor.insertText(".");
        }
        cursor.endEditBlock();
        return true;
    }
    return false;
}

// The physical pages: the cover and contents first, then each body page
// followed by the landscape pages of the figures named on it.
struct Sheet {
    enum Kind { kCover, kContents, kBody, kFigure } kind;
    int index;  // the body page, contents page or figure
};

void drawFooter(QPainter& painter, const QSizeF& page, int number)
{
    QFont font = printFont("DejaVu Sans");
    font.setPointSizeF(8);
    painter.setFont(font);
    painter.setPen(QColor(90, 90, 90));
    painter.drawText(QRectF(0, page.height() - kMargin * 0.6, page.width(), kMargin * 0.3), Qt::AlignCenter,
                     QString::number(number));
}

void drawSlice(QPainter& painter, QTextDocument& doc, double top, double bottom, double trim = 0)
{
    painter.save();
    painter.translate(0, -top);
    const QRectF clip(-kMargin, top, kTextWidth + 2 * kMargin, bottom - top);
    painter.setClipRect(clip.adjusted(0, trim, 0, 0));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    context.clip = clip.adjusted(0, 0.5, 0, -0.5);
    doc.documentLayout()->draw(&painter, context);
    painter.restore();
}

std::unique_ptr<QTextDocument> contentsDocument(const std::vector<Heading>& headings, const std::vector<int>& pages,
                                                QPaintDevice* device)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(device);
    QFont font = printFont("DejaVu Sans");
    font.setPointSizeF(10);
    doc->setDefaultFont(font);
    doc->setDocumentMargin(0);
    doc->setPageSize(QSizeF(kTextWidth, 1e7));
    QTextCursor cursor(doc.get());
    QTextBlockFormat title;
    title.setHeadingLevel(1);
    title.setBottomMargin(12);
    QTextCharFormat titleText;
    titleText.setFontPointSize(20);
    titleText.setFontWeight(QFont::Bold);
    cursor.setBlockFormat(title);
    cursor.setBlockCharFormat(titleText);
    cursor.insertText("Contents");
    for (size_t i = 0; i < headings.size(); ++i) {
        const Heading& h = headings[i];
        QTextBlockFormat entry;
        entry.setLeftMargin(18 * (h.level - 1));
        entry.setTopMargin(h.level == 1 ? 8 : 1);
        entry.setTabPositions({QTextOption::Tab(kTextWidth - entry.leftMargin() - 1, QTextOption::RightTab)});
        QTextCharFormat text;
        text.setFontPointSize(h.level == 1 ? 10.5 : 10);
        text.setFontWeight(h.level == 1 ? QFont::Bold : QFont::Normal);
        cursor.insertBlock(entry, text);
        cursor.insertText(h.text + "\t" + (i < pages.size() ? QString::number(pages[i]) : QString("000")));
    }
    return doc;
}

// Pages of a plain document (the contents): breaks between its lines.
std::vector<std::pair<double, double>> simplePages(QTextDocument& doc)
{
    std::vector<std::pair<double, double>> pages;
    doc.pageCount();
    double start = 0;
    double last = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QRectF r = doc.documentLayout()->blockBoundingRect(b);
        if (r.bottom() - start > kTextHeight) {
            pages.push_back({start, r.top()});
            start = r.top();
        }
        last = r.bottom();
    }
    pages.push_back({start, last});
    return pages;
}

}  // namespace

bool renderPdf(const QString& markdownPath, const QString& pdfPath, const Cover& cover, QString* error)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setResolution(int(kDpi));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(cover.title);
    writer.setCreator("mixDeck ZQ640");

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&writer);
    QFont font = printFont("DejaVu Sans");
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    if (!loadManual(markdownPath, doc, nullptr, error))
        return false;
    CodeWord codeWords;
    doc.documentLayout()->registerHandler(kCodeObject, &codeWords);
    doc.setDocumentMargin(0);

    const std::vector<Figure> floats = makeFigures(doc);
    std::vector<Heading> headings;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() > 0)
            headings.push_back({block.blockFormat().headingLevel(), block.text().simplified(), block});
    holdCodeWordsTogether(doc);
    holdQuotedHyphensTogether(doc);
    for (Heading& h : headings)
        h.block = doc.findBlock(h.block.position());

    // One long page as wide as the text, laid out whole before it is
    // measured (the layout is lazy).
    doc.setPageSize(QSizeF(kTextWidth, 1e7));
    doc.markContentsDirty(0, doc.characterCount());
    doc.pageCount();
    std::vector<TableRows> tables;
    std::vector<Atom> atoms = atomsOf(doc, headings, tables);
    std::vector<Page> pages = paginate(atoms, tables, kTextHeight);
    for (int moved = 0; moved < 16 && deferFigure(doc, atoms, pages, tables, kTextHeight); ++moved) {
        doc.markContentsDirty(0, doc.characterCount());
        doc.pageCount();
        tables.clear();
        atoms = atomsOf(doc, headings, tables);
        pages = paginate(atoms, tables, kTextHeight);
    }

    // The sheets in order; the contents' length first, with room for any
    // page number.
    const bool front = !cover.version.isEmpty();
    std::unique_ptr<QTextDocument> contents;
    std::vector<std::pair<double, double>> contentsPages;
    std::vector<Sheet> sheets;
    if (front) {
        contents = contentsDocument(headings, {}, &writer);
        contentsPages = simplePages(*contents);
        sheets.push_back({Sheet::kCover, 0});
        for (size_t i = 0; i < contentsPages.size(); ++i)
            sheets.push_back({Sheet::kContents, int(i)});
    }
    std::vector<int> sheetOfPage;
    for (size_t p = 0; p < pages.size(); ++p) {
        sheetOfPage.push_back(int(sheets.size()));
        sheets.push_back({Sheet::kBody, int(p)});
        for (int f : pages[p].floats)
            sheets.push_back({Sheet::kFigure, f});
    }
    // Where each heading is: its sheet and its place on it.
    std::vector<int> headingSheet(headings.size(), 0);
    std::vector<double> headingTop(headings.size(), 0);
    for (const Atom& a : atoms) {
        if (a.heading < 0)
            continue;
        size_t p = 0;
        while (p + 1 < pages.size() && pages[p + 1].start <= a.top)
            ++p;
        headingSheet[size_t(a.heading)] = sheetOfPage[p];
        double offset = pages[p].headerTable >= 0 ? tables[size_t(pages[p].headerTable)].headerBottom -
                                                        tables[size_t(pages[p].headerTable)].frame.top()
                                                  : 0;
        headingTop[size_t(a.heading)] = kMargin + offset + a.top - pages[p].start;
    }
    if (front) {
        std::vector<int> numbers;
        for (int s : headingSheet)
            numbers.push_back(s + 1);
        contents = contentsDocument(headings, numbers, &writer);
        if (simplePages(*contents).size() != contentsPages.size()) {
            *error = "the contents changed length when numbered";
            return false;
        }
    }

    QPainter painter(&writer);
    // Pictures go in as Flate-compressed pixels, not as JPEG, which blurs
    // their small labels.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    for (size_t s = 0; s < sheets.size(); ++s) {
        const Sheet& sheet = sheets[s];
        const bool wide = sheet.kind == Sheet::kFigure;
        if (s > 0) {
            writer.setPageOrientation(wide ? QPageLayout::Landscape : QPageLayout::Portrait);
            writer.newPage();
        }
        const QSizeF page = wide ? kA4.transposed() : kA4;
        switch (sheet.kind) {
        case Sheet::kCover: {
            QFont big = printFont("DejaVu Sans");
            big.setPointSizeF(26);
            big.setBold(true);
            painter.setFont(big);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(kMargin, page.height() * 0.3, kTextWidth, 60), Qt::AlignCenter, cover.title);
            QFont line = printFont("DejaVu Sans");
            line.setPointSizeF(13);
            painter.setFont(line);
            painter.drawText(QRectF(kMargin, page.height() * 0.3 + 80, kTextWidth, 30), Qt::AlignCenter,
                             QString("mixDeck ZQ640 version %1").arg(cover.version));
            painter.drawText(QRectF(kMargin, page.height() * 0.3 + 115, kTextWidth, 30), Qt::AlignCenter, cover.date);
            break;
        }
        case Sheet::kContents: {
            const auto& [top, bottom] = contentsPages[size_t(sheet.index)];
            painter.save();
            painter.translate(kMargin, kMargin);
            drawSlice(painter, *contents, top, bottom);
            painter.restore();
            drawFooter(painter, page, int(s) + 1);
            break;
        }
        case Sheet::kBody: {
            const Page& p = pages[size_t(sheet.index)];
            painter.save();
            painter.translate(kMargin, kMargin);
            if (p.headerTable >= 0) {
                const TableRows& t = tables[size_t(p.headerTable)];
                drawSlice(painter, doc, t.frame.top(), t.headerBottom);
                painter.translate(0, t.headerBottom - t.frame.top());
            }
            const double room = kTextHeight - (p.headerTable >= 0 ? tables[size_t(p.headerTable)].headerBottom -
                                                                         tables[size_t(p.headerTable)].frame.top()
                                                                   : 0);
            const double end = std::min(p.end, p.start + room);
            drawSlice(painter, doc, p.start, end, p.trim);
            if (p.continuesTable >= 0) {
                // The cut table is closed at the foot of the page.
                const TableRows& t = tables[size_t(p.continuesTable)];
                painter.setPen(QPen(QColor(150, 150, 150), 1, Qt::SolidLine, Qt::FlatCap));
                painter.drawLine(QPointF(t.left, end - p.start), QPointF(t.right, end - p.start));
            }
            painter.restore();
            drawFooter(painter, page, int(s) + 1);
            break;
        }
        case Sheet::kFigure: {
            const Figure& f = floats[size_t(sheet.index)];
            const double width = page.width() - 2 * kWideMargin;
            const double captionHeight = 30;
            const double height = page.height() - 2 * kWideMargin - captionHeight;
            const double scale =
                std::min({kDpi / printDpiOf(f.image), width / f.image.width(), height / f.image.height()});
            const QSizeF size(f.image.width() * scale, f.image.height() * scale);
            const QRectF target(kWideMargin + (width - size.width()) / 2, kWideMargin, size.width(), size.height());
            painter.drawImage(target, f.image);
            QFont caption = printFont("DejaVu Sans");
            caption.setPointSizeF(9);
            caption.setItalic(true);
            painter.setFont(caption);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(kWideMargin, target.bottom() + 6, width, captionHeight - 6),
                             Qt::AlignHCenter | Qt::AlignTop, f.caption);
            drawFooter(painter, page, int(s) + 1);
            break;
        }
        }
    }
    painter.end();
    pdf.close();
    QByteArray bytes = pdf.data();
    if (!bytes.startsWith("%PDF-")) {
        *error = "the PDF writer produced no document";
        return false;
    }
    std::vector<Bookmark> bookmarks;
    if (front)
        bookmarks.push_back({1, "Contents", 1, kMargin / kPoint});
    for (size_t i = 0; i < headings.size(); ++i)
        bookmarks.push_back({headings[i].level, headings[i].text, headingSheet[i], headingTop[i] / kPoint});
    // Each contents line leads to its heading.
    std::vector<Link> links;
    for (size_t i = 0; front && i < headings.size(); ++i) {
        const QRectF r = contents->documentLayout()->blockBoundingRect(contents->findBlockByNumber(int(i) + 1));
        size_t k = 0;
        while (k + 1 < contentsPages.size() && contentsPages[k + 1].first <= r.top())
            ++k;
        const QRectF place(kMargin + r.left(), kMargin + r.top() - contentsPages[k].first, r.width(), r.height());
        links.push_back({int(k) + 1, QRectF(place.topLeft() / kPoint, place.size() / kPoint), headingSheet[i],
                         headingTop[i] / kPoint});
    }
    if (!addOutline(bytes, bookmarks, error, links))
        return false;
    std::string why;
    if (!safefile::writeFileAtomically(QFile::encodeName(pdfPath).toStdString(), bytes.toStdString(), why)) {
        *error = QString("%1: %2").arg(pdfPath, QString::fromStdString(why));
        return false;
    }
    return true;
}

}  // namespace manual

#include "ManualRender.moc"
