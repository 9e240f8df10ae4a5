#include "AppFonts.h"

#include <QFontDatabase>

QFont NS_AppFonts::fontEbm7Bold;
QFont NS_AppFonts::fontEbm7Reg;
QFont NS_AppFonts::fontEbm8Exp;
QFont NS_AppFonts::fontEbm8Reg;
QFont NS_AppFonts::fontEbm10Bold;

namespace {

// The maker's families are pixel fonts drawn for 72 dpi: their size is their
// height in pixels. DejaVu stands in at a pixel size that keeps the text
// inside the 10- to 15-pixel fields the pages give it.
struct FontFallback {
    const char* family;
    const char* fallback;
    int weight;
    int stretch;
    int extraPixels;
};

const FontFallback kFallbacks[] = {
    {NS_AppFonts::KORVANE_EBM7_BOLD, "DejaVu Sans", QFont::Bold, QFont::SemiCondensed, 2},
    {NS_AppFonts::KORVANE_EBM7_REG, "DejaVu Sans", QFont::Normal, QFont::SemiCondensed, 2},
    {NS_AppFonts::KORVANE_EBM8_EXP, "DejaVu Sans", QFont::Normal, QFont::Unstretched, 2},
    {NS_AppFonts::KORVANE_EBM8_REG, "DejaVu Sans", QFont::Normal, QFont::SemiCondensed, 2},
    {NS_AppFonts::KORVANE_EBM10_BOLD, "DejaVu Sans", QFont::Bold, QFont::SemiCondensed, 2},
};

const FontFallback* findFallback(const QString& family)
{
    for (const FontFallback& f : kFallbacks)
        if (family == QLatin1String(f.family))
            return &f;
    return nullptr;
}

bool installed(const QString& family)
{
    return QFontDatabase().families().contains(family, Qt::CaseInsensitive);
}

}  // namespace

void NS_AppFonts::applyFallback(QFont& font, const QString& family, int size)
{
    const FontFallback* f = findFallback(family);
    if (!f || installed(family))
        return;
    font.setFamily(f->fallback);
    font.setWeight(f->weight);
    font.setStretch(f->stretch);
    font.setPixelSize(size + f->extraPixels);
}
