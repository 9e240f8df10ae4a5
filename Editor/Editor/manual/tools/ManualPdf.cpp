// Makes the operation manual's PDF from its Markdown text:
//   mixdeck_manualpdf <manual.md> <out.pdf> [title [version date]]
// With a version and a date the PDF begins with a title page and the
// contents. Pictures are referenced relative to the Markdown file; one that
// is missing or unreadable stops the build, so the PDF never goes out with a
// hole.
#include "ManualRender.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3 && argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: %s <manual.md> <out.pdf> [title [version date]]\n", argv[0]);
        return 2;
    }
    manual::Cover cover;
    if (argc >= 4)
        cover.title = QString::fromLocal8Bit(argv[3]);
    if (argc == 6) {
        cover.version = QString::fromLocal8Bit(argv[4]);
        cover.date = QString::fromLocal8Bit(argv[5]);
    }
    QString error;
    if (!manual::renderPdf(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), cover, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], qPrintable(error));
        return 1;
    }
    return 0;
}
