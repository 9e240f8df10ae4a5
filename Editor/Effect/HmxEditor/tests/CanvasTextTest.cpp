// Texts on the Qt canvas: spot-data names are UTF-8 and reach the font as
// the characters they name (Greek, CJK, combining marks), as in the
// plug-in's editor; Latin-1 value texts of the parameter memory still show.
// The canvas hands the font TextOf's result (DrawText, GetTextWidth).
#include "QtTestApp.h"
#include "YM7QCanvasImp.h"

#include <gtest/gtest.h>

#include <QFontMetrics>


TEST(CanvasText, NamesAreUtf8AndValueTextsMayBeLatin1)
{
    hmxtest::ensureApp();
    struct Case {
        const char* bytes;
        QString text;
    };
    const Case cases[] = {
        {"Ed720-\xCE\xA9mega", QString::fromUtf8("Ed720-Ωmega")},
        {"\xE5\xA3\xB0\xE9\x9F\xB3 Vox", QString::fromUtf8("声音 Vox")},
        {"Cafe\xCC\x81 \xCE\xB1\xCE\xB2", QString::fromUtf8("Cafe\xCC\x81 αβ")},
        {"-12.0 \xB0", QString::fromLatin1("-12.0 \xB0")},  // no UTF-8: Latin-1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, TextOf(c.bytes)) << c.bytes;
    }
    YM7QOffscreenCanvasImp canvas(YRect{0, 0, 10, 10});
    canvas.BeginDrawing();
    canvas.SetFont("DejaVu Sans", 12, 0);
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    EXPECT_EQ(QFontMetrics(font).horizontalAdvance(QString::fromUtf8("Ed720-Ωmega")),
              canvas.GetTextWidth("Ed720-\xCE\xA9mega"));
    canvas.EndDrawing();
}
