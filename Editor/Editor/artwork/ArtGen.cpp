// Draws every image of the mixer application into <out>/images/ and writes
// the resource list <out>/ZQ.qrc that compiles them in under ":/images/".
#include "Paint.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QTextStream>

#include <cstdio>

namespace {

// Draws an item as one sheet, frames going down and columns across. A knob of 28 by 28 pixels with
// 121 frames and one column gives an image of 28 by 3388.
QImage render(const art::Item& item)
{
    QImage image(item.frame.width() * item.columns, item.frame.height() * item.frames,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    for (int column = 0; column < item.columns; ++column) {
        for (int index = 0; index < item.frames; ++index) {
            art::Frame frame;
            frame.index = index;
            frame.column = column;
            frame.size = item.frame;
            // Saved and restored for each cell, so neither the offset nor a pen, brush or clip
            // left by one painter reaches the next.
            p.save();
            p.translate(column * item.frame.width(), index * item.frame.height());
            // Set after the translation, so the clip moves with the cell and keeps a painter from
            // spilling into the neighbouring frames.
            p.setClipRect(frame.rect());
            item.paint(p, frame);
            p.restore();
        }
    }
    p.end();
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before fonts can be used, and many images carry text.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out + "/images")) {
        std::fprintf(stderr, "cannot make %s/images\n", argv[1]);
        return 1;
    }
    QString qrc;
    QTextStream list(&qrc);
    list << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/images\">\n";
    QSet<QString> names;
    for (const art::Item& item : art::catalog()) {
        // A second image of the same name would overwrite the first one's file and repeat its
        // alias, so the run stops here, before the list is written.
        if (names.contains(item.name)) {
            std::fprintf(stderr, "image %s drawn twice\n", qPrintable(item.name));
            return 1;
        }
        names.insert(item.name);
        const QString path = out + "/images/" + item.name;
        if (!render(item).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        list << "  <file alias=\"" << item.name << "\">images/" << item.name << "</file>\n";
    }
    list << "</qresource>\n</RCC>\n";
    // Pushes the stream's buffered text into qrc, which is read directly below.
    list.flush();
    // Written whole through a temporary file, so a failed run leaves no
    // half list behind.
    const QString qrcPath = out + "/ZQ.qrc";
    QFile tmp(qrcPath + ".tmp");
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate) || tmp.write(qrc.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(qrcPath));
        return 1;
    }
    tmp.close();
    // QFile::rename does not replace an existing file, so the old list has to go first.
    QFile::remove(qrcPath);
    if (!tmp.rename(qrcPath)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(qrcPath));
        return 1;
    }
    return 0;
}
