// Makes the operation manual's PDF from its Markdown text:
//   mixdeck_manualpdf <manual.md> <out.pdf> [title]
// Pictures are referenced relative to the Markdown file; one that is missing
// or unreadable stops the build, so the PDF never goes out with a hole.
#include "ManualRender.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s <manual.md> <out.pdf> [title]\n", argv[0]);
        return 2;
    }
    const QString title = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    QString error;
    if (!manual::renderPdf(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), title, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], qPrintable(error));
        return 1;
    }
    return 0;
}
