// Control images are strips of frames stacked from top to bottom, each as
// wide as the image; a control takes its size from one frame.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QPainter;

namespace NS_ImageStrip {

// Loads an image by path (a resource or a file), format detected from the
// data; a null image when that fails or the path is empty (no image).
QImage load(const QString& path);

// Width x (height / frames), integer division; 0 x 0 for a null image or
// a frame count below 1.
QSize frameSize(const QImage& image, int frames);

// Paints frame `frame` of a strip whose frames are `size` large, taken at
// column x `column`, at (0, 0) in its natural size.
void drawFrame(QPainter* painter, const QImage& image, const QSize& size, int frame, int column = 0);

}  // namespace NS_ImageStrip
