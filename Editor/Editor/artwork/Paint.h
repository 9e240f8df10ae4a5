// Drawing helpers of the artwork generator: one palette, one family of
// fonts and a few shapes, so that every image of the application shares a
// look (dark panels, light gray labels, blue, red, yellow and green lights).
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

namespace art {

namespace colour {
inline const QColor back(0x1c, 0x1e, 0x21);
inline const QColor panel(0x2a, 0x2d, 0x32);
inline const QColor panelLight(0x39, 0x3d, 0x44);
inline const QColor edge(0x10, 0x11, 0x13);
inline const QColor well(0x0c, 0x0d, 0x0f);
inline const QColor label(0xa7, 0xa7, 0xa7);
inline const QColor labelBright(0xe8, 0xe8, 0xe8);
inline const QColor labelDim(0x5e, 0x62, 0x68);
inline const QColor blue(0x10, 0x9b, 0xbe);
inline const QColor red(0xe0, 0x45, 0x2f);
inline const QColor yellow(0xe8, 0xc3, 0x3a);
inline const QColor green(0x4c, 0xc3, 0x5a);
inline const QColor orange(0xe8, 0x89, 0x2a);
}  // namespace colour

// One frame being painted: its index in the strip, its column, its size.
// The painter's origin is the frame's top-left and it is clipped to it.
struct Frame {
    int index = 0;
    int column = 0;
    QSize size;
    QRect rect() const { return QRect(QPoint(0, 0), size); }
};

using PaintFn = std::function<void(QPainter&, const Frame&)>;

struct Item {
    QString name;  // file name below ":/images/"
    QSize frame;   // one frame
    int frames = 1;
    int columns = 1;
    PaintFn paint;
};

// Every image of the application.
std::vector<Item> catalog();

QFont font(int pixelSize, bool bold = false, bool condensed = true);
void text(QPainter& p, const QRect& r, const QString& s, int pixelSize, const QColor& c,
          int flags = Qt::AlignCenter, bool bold = false);
// Rounded panel with a dark edge and a lighter top line.
void panel(QPainter& p, const QRectF& r, const QColor& fill, qreal radius = 2.0);
// Recessed dark field.
void well(QPainter& p, const QRect& r);

// Frames of the button strips.
enum class ButtonState { Off, On, Pressed, Disabled };
// A key-cap: dark when off, lit with `lit` when on, lighter while pressed,
// faded when disabled. `glyph` draws the label in the given colour (or
// nothing).
using Glyph = std::function<void(QPainter&, const QRect&, const QColor&)>;
void buttonFace(QPainter& p, const QRect& r, ButtonState state, const QColor& lit, const Glyph& glyph);
Glyph textGlyph(const QString& s, int pixelSize, bool bold = true);

// Frame states of the strips: toggles (off, on, held, disabled) and push
// buttons (normal, normal, pressed, disabled).
ButtonState toggleState(int frame);
ButtonState pushState(int frame);

// A rotary knob with its pointer at `angle` degrees (0 up, clockwise).
void knob(QPainter& p, const QRect& r, double angle, const QColor& cap, const QColor& pointer);
// A fader cap with a centre line.
void faderCap(QPainter& p, const QRect& r, const QColor& body, const QColor& line);
// LED segments for a meter: 1-pixel rows every other row up from the
// bottom, `segments` of them, coloured by height, and an over block of
// `overHeight` rows at the top.
void meterLeds(QPainter& p, const QRect& r, int segments, int overHeight);

// Vertical fader slot centred on x, from y0 to y1, with tick marks on its left.
void faderTrack(QPainter& p, int x, int y0, int y1, int ticks);
// Scale dots around a knob of the given rectangle.
void knobScale(QPainter& p, const QRect& knob, double fromAngle, double toAngle, int dots);

}  // namespace art
