// Covers and mouse shields.
#include "IgnoreMouseWidget.h"
#include "MaskWidget.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

#include <memory>

namespace {

// Counts the presses that reach the parent. A plain QWidget ignores a press, and Qt then passes it
// on to the parent.
class Parent : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class MaskWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        page = std::make_unique<Parent>();
        page->resize(400, 300);
    }
    std::unique_ptr<Parent> page;
};

TEST_F(MaskWidgetTest, TextMaskDrawsWhiteTextOverItsColour)
{
    const QColor noDevice(17, 17, 17);
    MaskWidget mask(page.get(), QRect(0, 29, 300, 200), noDevice, "No device found.");
    EXPECT_EQ(mask.geometry(), QRect(0, 29, 300, 200));
    const QImage shot = zqtest::painted(&mask, true);
    EXPECT_EQ(shot.pixel(2, 2), noDevice.rgb());
    // The mask is 200 high, so centred text crosses rows 90 to 109. The background has a grey
    // value of 17, so anything above 200 comes from the text; the low limit of 20 pixels leaves
    // room for different fonts.
    int white = 0;
    for (int x = 0; x < shot.width(); ++x)
        for (int y = 90; y < 110; ++y)
            white += qGray(shot.pixel(x, y)) > 200;
    EXPECT_GT(white, 20) << "the text, centred";
}

TEST_F(MaskWidgetTest, MaskWithoutTextDrawsOnlyItsBackground)
{
    const QColor grey(64, 64, 64);
    MaskWidget mask(page.get(), QRect(0, 29, 100, 50), grey, QString());
    const QImage shot = zqtest::painted(&mask, true);
    // Every seventh pixel in both directions is enough to find stray text or a frame crossing the
    // area.
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            ASSERT_EQ(shot.pixel(x, y), grey.rgb()) << x << "," << y;
}

TEST_F(MaskWidgetTest, ImageMaskTakesTheImagesSize)
{
    // The size comes from the image, and the text argument is dropped in this form.
    MaskWidget mask(page.get(), QPoint(5, 6), ":/images/zq_back_48v.png", "ignored");
    EXPECT_EQ(mask.geometry(), QRect(5, 6, 15, 21));
    EXPECT_TRUE(mask.text().isEmpty());
}

TEST_F(MaskWidgetTest, EnablingRaisesAndDisablingLowers)
{
    MaskWidget mask(page.get(), QRect(0, 0, 10, 10), Qt::black, QString());
    // Created after the mask and so above it at first. Qt keeps siblings in stacking order, with
    // the topmost last in children().
    QWidget above(page.get());
    // A child counts as visible only while its parent is shown.
    page->show();
    mask.setMaskEnable(true);
    EXPECT_TRUE(mask.isVisible());
    EXPECT_EQ(page->children().last(), &mask);
    mask.setMaskEnable(false);
    EXPECT_FALSE(mask.isVisible());
    EXPECT_EQ(page->children().first(), &mask);
}

TEST_F(MaskWidgetTest, ShieldSwallowsPressesThatAPlainWidgetPassesOn)
{
    IgnoreMouseWidget shield(page.get(), QRect(6, 242, 40, 40), QColor());
    EXPECT_FALSE(shield.autoFillBackground()) << "an invalid colour leaves it transparent";
    zqtest::mousePress(&shield, {3, 3});
    EXPECT_EQ(page->presses, 0);

    // The same press on a plain widget does get through, which shows that the zero above is the
    // shield's doing.
    QWidget plain(page.get());
    plain.setGeometry(60, 60, 20, 20);
    zqtest::mousePress(&plain, {3, 3});
    EXPECT_EQ(page->presses, 1);

    IgnoreMouseWidget coloured(page.get(), QRect(0, 0, 5, 5), QColor(1, 2, 3));
    EXPECT_EQ(zqtest::painted(&coloured, true).pixel(1, 1), QColor(1, 2, 3).rgb());
}

}  // namespace
