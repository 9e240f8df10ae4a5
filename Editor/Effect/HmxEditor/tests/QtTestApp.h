// One QApplication per test process (offscreen), made on first use.
#pragma once

#include <QApplication>
#include <QImage>

namespace hmxtest {

inline void ensureApp()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "hmx-tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

// Pixels of the colour in the image (alpha ignored).
inline int countRgb(const QImage& image, QRgb rgb)
{
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0x00FFFFFF) == (rgb & 0x00FFFFFF) && qAlpha(img.pixel(x, y)) > 0)
                ++n;
    return n;
}

}  // namespace hmxtest
