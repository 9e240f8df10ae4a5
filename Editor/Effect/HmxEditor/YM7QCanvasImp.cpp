/*
 * Carries out the effect framework's drawing calls with a QPainter on the canvas's own image.
 * Colour, pen width, font and clip are painter state, so a setter acts on the draws after it;
 * BeginDrawing saves that state and sets defaults, and EndDrawing brings the old state back.
 * Bitmaps and other canvases are drawn one to one through DrawImage, or scaled by the stretch
 * calls, and a source of a foreign class draws nothing. Rectangles exclude their right and bottom
 * edges, except when they are framed.
 */
#include "YM7QCanvasImp.h"

#include "PngFile.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QPolygon>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

QRgb keyOf(const YColor& key) { return qRgb(key.red, key.green, key.blue); }

// A copy of the region of image with the key colour made transparent.
QImage withoutKey(const QImage& image, QRgb key)
{
    // This format keeps colours unmultiplied, so a pixel's RGB can be compared with the key
    // directly. The caller's image stays unchanged.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Only fully opaque pixels match. With the key 255, 0, 255 the pixel 0xFFFF00FF
            // becomes 0, while 0x80FF00FF stays.
            if (qAlpha(line[x]) == 255 && (line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF))
                line[x] = 0;
        }
    }
    return out;
}

QPolygon polygonOf(const YPoint* points, long count)
{
    QPolygon polygon;
    for (long i = 0; i < count; ++i)
        polygon << QPoint(int(points[i].h), int(points[i].v));
    return polygon;
}

// QRect is given a width and height here, so left 10 and right 14 cover columns 10 to 13.
QRect rectOf(const YRect& r) { return QRect(int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)); }

}  // namespace

QString TextOf(const char* text)
{
    QTextCodec::ConverterState state;
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(text, int(std::strlen(text)), &state);
    // Both counts must be zero: invalidChars reports bad bytes, remainingChars a sequence cut off
    // at the end. A lone byte 0xE9 is such a cut sequence and is read as Latin-1. The text must
    // not be null, since strlen reads it.
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return utf8;
    return QString::fromLatin1(text);
}

// --- bitmaps ---

YM7QBitmapImp::YM7QBitmapImp(const char* name, const char* path) : mName(name ? name : "")
{
    // A file is read as a regular file only: a FIFO in its place would block
    // the editor's opening. Resources (":/...") are in memory already.
    std::string bytes, why;
    if (path && path[0] == ':')
        mImage.load(QString::fromUtf8(path));
    else if (path && imagefile::readImageFile(path, bytes, why))
        mImage.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
    // Converted once to the canvas's own format. A failed load stays a null image, which DrawImage
    // skips.
    if (!mImage.isNull())
        mImage = mImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QImage& YM7QBitmapImp::keyed(const YColor& key)
{
    const QRgb rgb = keyOf(key);
    // Only the last key's result is kept, so alternating between two keys rebuilds the image each
    // time. The returned reference is to this cache and shows other pixels after a call with
    // another key.
    if (!mHasKeyed || rgb != mKey) {
        mKeyed = withoutKey(mImage, rgb).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        mKey = rgb;
        mHasKeyed = true;
    }
    return mKeyed;
}

// --- canvas ---

YM7QCanvasImp::YM7QCanvasImp(const YRect& rect)
    : mImage(std::max<int>(1, int(rect.right - rect.left)), std::max<int>(1, int(rect.bottom - rect.top)),
             QImage::Format_ARGB32_Premultiplied)
{
    // A new QImage has uninitialised pixels, hence the fill. The size is at least 1 x 1, because a
    // painter cannot begin on a null image: left 5 and right 5 still give a width of 1.
    mImage.fill(Qt::transparent);
    mPainter.begin(&mImage);
}

YM7QCanvasImp::~YM7QCanvasImp()
{
    // Undoes the BeginDrawing calls still open, then ends the painter while its image still
    // exists.
    while (mSaved-- > 0)
        mPainter.restore();
    mPainter.end();
}

// The new canvas has its own image and painter; this canvas keeps no pointer to it.
YCanvasImp* YM7QCanvasImp::CreateOffscreenCanvasImp(const YRect& rect) { return new YM7QOffscreenCanvasImp(rect); }

void YM7QCanvasImp::BeginDrawing()
{
    // Calls may nest, and mSaved counts the saves that still need a restore. The pen position mPen
    // is not painter state, so EndDrawing does not bring it back.
    mPainter.save();
    ++mSaved;
    mPainter.setRenderHint(QPainter::Antialiasing, false);
    mPainter.setRenderHint(QPainter::TextAntialiasing, false);
    mPainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    QPen pen(QColor(0, 0, 0, 255), 1, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    mPainter.setPen(pen);
    mPainter.setBrush(QBrush(QColor(0, 0, 0, 255), Qt::SolidPattern));
    QFont font = mPainter.font();
    font.setFamily(kYM7QEditorFontFamily);
    font.setPixelSize(kYM7QEditorFontPixelSize);
    font.setStyleStrategy(QFont::NoAntialias);
    mPainter.setFont(font);
}

void YM7QCanvasImp::EndDrawing()
{
    // A stray EndDrawing must not unbalance the painter.
    if (mSaved > 0) {
        mPainter.restore();
        --mSaved;
    }
}

void YM7QCanvasImp::SetClipRect(const YRect& r)
{
    // A QRect made from two corners includes both, hence the - 1: left 10 and right 14 clip to
    // columns 10 to 13, as in rectOf.
    mPainter.setClipRect(QRect(QPoint(int(r.left), int(r.top)), QPoint(int(r.right - 1), int(r.bottom - 1))));
}

void YM7QCanvasImp::SetClipEllipse(const YRect& r)
{
    QPainterPath path;
    // The ellipse is one pixel larger on each side: left 10 and right 20 give a start of 9 and a
    // width of 12.
    path.addEllipse(QRectF(r.left - 1, r.top - 1, r.right - r.left + 2, r.bottom - r.top + 2));
    mPainter.setClipPath(path);
}

void YM7QCanvasImp::ResetClip() { mPainter.setClipping(false); }

void YM7QCanvasImp::Clear(const YRect& rect)
{
    const QPainter::CompositionMode mode = mPainter.compositionMode();
    // In the usual source-over mode a transparent fill would change nothing; Clear mode really
    // empties the pixels. The former mode is put back for later draws.
    mPainter.setCompositionMode(QPainter::CompositionMode_Clear);
    mPainter.fillRect(rectOf(rect), Qt::transparent);
    mPainter.setCompositionMode(mode);
}

void YM7QCanvasImp::SetColor(const YColor& c, uint8_t alpha)
{
    const QColor color(c.red, c.green, c.blue, alpha);
    // The current pen is copied and only recoloured, so its width survives. Lines and fills share
    // the one colour.
    QPen pen = mPainter.pen();
    pen.setColor(color);
    mPainter.setPen(pen);
    mPainter.setBrush(QBrush(color, Qt::SolidPattern));
}

void YM7QCanvasImp::SetPenWidth(long width)
{
    QPen pen = mPainter.pen();
    pen.setWidth(int(width));
    mPainter.setPen(pen);
}

void YM7QCanvasImp::LineTo(const YPoint& p)
{
    mPainter.drawLine(QPoint(int(mPen.h), int(mPen.v)), QPoint(int(p.h), int(p.v)));
    // Moving the pen lets calls chain: MoveTo 0,0, then LineTo 5,0 and LineTo 5,5 draw two joined
    // lines. DrawPoint moves it too.
    mPen = p;
}

void YM7QCanvasImp::DrawPoint(const YPoint& p)
{
    mPainter.drawPoint(QPoint(int(p.h), int(p.v)));
    mPen = p;
}

void YM7QCanvasImp::DrawLines(const YPoint* points, long count)
{
    if (!points || count < 2)
        return;
    mPainter.drawPolyline(polygonOf(points, count));
}

void YM7QCanvasImp::FrameRect(const YRect& r)
{
    // The lines run on right and bottom themselves: with a one pixel pen, left 0 and right 10
    // touch 11 columns, where FillRect covers 10.
    const QPoint a(int(r.left), int(r.top)), b(int(r.right), int(r.top)), c(int(r.right), int(r.bottom)),
        d(int(r.left), int(r.bottom));
    const QLine lines[] = {QLine(a, b), QLine(b, c), QLine(c, d), QLine(d, a)};
    mPainter.drawLines(lines, 4);
}

void YM7QCanvasImp::FillRect(const YRect& r)
{
    // Exactly (right - left) x (bottom - top) pixels, whatever the pen.
    mPainter.fillRect(rectOf(r), mPainter.brush().color());
}

void YM7QCanvasImp::FramePoly(const YPoint* points, long count)
{
    if (!points || count < 2)
        return;
    // A polyline is not closed by itself; the caller repeats the first point to close the outline.
    mPainter.drawPolyline(polygonOf(points, count));
}

void YM7QCanvasImp::FillPoly(const YPoint* points, long count)
{
    if (!points || count < 3)
        return;
    // Fills with the brush and also strokes the edge with the pen. Under the odd-even rule, areas
    // the outline encloses twice stay empty.
    mPainter.drawPolygon(polygonOf(points, count), Qt::OddEvenFill);
}

void YM7QCanvasImp::SetFont(long size, long style) { SetFont("Arial", size, style); }

void YM7QCanvasImp::SetFont(const char* name, long size, long style)
{
    // Starting from the current font keeps the no-antialias strategy set by BeginDrawing. A size
    // of 0 or less keeps the current size, while weight and italic are set anew by each call.
    QFont font = mPainter.font();
    font.setFamily(QString::fromUtf8(name ? name : "Arial"));
    if (size > 0)
        font.setPixelSize(int(size));
    font.setWeight((style & kQRP_FontBold) ? QFont::Bold : QFont::Normal);
    font.setItalic((style & kQRP_FontItalic) != 0);
    font.setUnderline(false);
    mPainter.setFont(font);
}

long YM7QCanvasImp::GetFontHeight() { return QFontMetrics(mPainter.font()).height(); }

long YM7QCanvasImp::GetTextWidth(const char* text)
{
    if (!text)
        return 0;
    return QFontMetrics(mPainter.font()).horizontalAdvance(TextOf(text));
}

void YM7QCanvasImp::DrawText(const char* text, const YRect& rect, long flags)
{
    if (!text)
        return;
    // The flags are separate bits, combined from one horizontal and one vertical choice. With none
    // set, Qt places the text at the top left.
    int align = 0;
    if (flags & kQRP_AlignLeft)
        align |= Qt::AlignLeft;
    if (flags & kQRP_AlignRight)
        align |= Qt::AlignRight;
    if (flags & kQRP_AlignCenter)
        align |= Qt::AlignHCenter;
    if (flags & kQRP_AlignTop)
        align |= Qt::AlignTop;
    if (flags & kQRP_AlignBottom)
        align |= Qt::AlignBottom;
    if (flags & kQRP_AlignMiddle)
        align |= Qt::AlignVCenter;
    mPainter.drawText(rectOf(rect), align, TextOf(text));
}

void YM7QCanvasImp::DrawImage(const QImage& image, const YRect& rect, const YPoint& origin, qreal opacity)
{
    if (image.isNull())
        return;
    const qreal old = mPainter.opacity();
    mPainter.setOpacity(opacity);
    // The source area takes its size from rect, so nothing is scaled. A rect from 10,10 to 30,20
    // with origin 40,0 shows the 20 x 10 pixels at 40,0 of the image.
    mPainter.drawImage(rectOf(rect), image,
                       QRect(int(origin.h), int(origin.v), int(rect.right - rect.left), int(rect.bottom - rect.top)));
    mPainter.setOpacity(old);
}

void YM7QCanvasImp::DrawCanvasCopy(YCanvasImp* source, const YRect& rect, const YPoint& origin)
{
    if (auto* s = dynamic_cast<YM7QCanvasImp*>(source))
        DrawImage(s->image(), rect, origin, 1.0);
}

void YM7QCanvasImp::DrawCanvasTransparent(YCanvasImp* source, const YRect& rect, const YPoint& origin,
                                          const YColor& key)
{
    auto* s = dynamic_cast<YM7QCanvasImp*>(source);
    if (!s)
        return;
    // Only the part to be drawn is copied and keyed, and it is done anew each time because a
    // canvas's pixels can change. The part begins at its own 0,0, hence the zero origin below.
    const QImage part =
        s->image().copy(int(origin.h), int(origin.v), int(rect.right - rect.left), int(rect.bottom - rect.top));
    DrawImage(withoutKey(part, keyOf(key)), rect, YPoint{0, 0}, 1.0);
}

void YM7QCanvasImp::DrawCanvasAlphablend(YCanvasImp* source, const YRect& rect, const YPoint& origin, uint8_t alpha)
{
    // Alpha 0 to 255 becomes an opacity of 0 to 1; 128 gives about 0.5.
    if (auto* s = dynamic_cast<YM7QCanvasImp*>(source))
        DrawImage(s->image(), rect, origin, alpha / 255.0);
}

void YM7QCanvasImp::DrawCanvasStretchCopy(YCanvasImp* source, const YRect& rect, const YRect& src)
{
    // The src area is scaled to fill rect; SetAntialiasBitmap decides whether the scaling is
    // smoothed.
    if (auto* s = dynamic_cast<YM7QCanvasImp*>(source))
        mPainter.drawImage(rectOf(rect), s->image(), rectOf(src));
}

void YM7QCanvasImp::DrawBitmapCopy(YBitmapImp* source, const YRect& rect, const YPoint& origin)
{
    if (auto* b = dynamic_cast<YM7QBitmapImp*>(source))
        DrawImage(b->image(), rect, origin, 1.0);
}

void YM7QCanvasImp::DrawBitmapTransparent(YBitmapImp* source, const YRect& rect, const YPoint& origin,
                                          const YColor& key)
{
    if (auto* b = dynamic_cast<YM7QBitmapImp*>(source))
        DrawImage(b->keyed(key), rect, origin, 1.0);
}

void YM7QCanvasImp::DrawBitmapAlphablend(YBitmapImp* source, const YRect& rect, const YPoint& origin, uint8_t alpha)
{
    if (auto* b = dynamic_cast<YM7QBitmapImp*>(source))
        DrawImage(b->image(), rect, origin, alpha / 255.0);
}

void YM7QCanvasImp::DrawBitmapStretchCopy(YBitmapImp* source, const YRect& rect, const YRect& src)
{
    if (auto* b = dynamic_cast<YM7QBitmapImp*>(source))
        mPainter.drawImage(rectOf(rect), b->image(), rectOf(src));
}

// BeginDrawing turns these three hints off and EndDrawing restores the earlier ones, so a setting
// made inside a drawing lasts until its end.
void YM7QCanvasImp::SetAntialiasCanvasDraw(bool on) { mPainter.setRenderHint(QPainter::Antialiasing, on); }
void YM7QCanvasImp::SetAntialiasFont(bool on) { mPainter.setRenderHint(QPainter::TextAntialiasing, on); }
void YM7QCanvasImp::SetAntialiasBitmap(bool on) { mPainter.setRenderHint(QPainter::SmoothPixmapTransform, on); }
