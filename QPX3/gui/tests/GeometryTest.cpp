// Rectangles, angles, colours, font descriptions and bitmaps by name from
// the module bundle.
#include "GuiTestSupport.h"

#include "gui/cfont.h"

#include "CFPlugIn.h"
#include "FifoRescue.h"
#include "TestDirs.h"

#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fstream>
#include <sstream>

#include <sys/stat.h>

using namespace QPXGUI;
using namespace guitest;

// Checks the toolkit's value types by plain calculation, then loads images by number and by name
// and draws them. The fixture copies a staged bundle, writes image files into its resources and
// points the global gBundleRef at it, because a CBitmap built from a CResourceDescription is
// looked up through that global. Drawing goes through a CDrawContext onto a Canvas that starts
// opaque black, so a pixel still at 0xFF000000 means nothing was painted there. Bitmaps and
// contexts are created with new and given up with forget().
TEST(Rect, EdgesAreHalfOpenForContainment)
{
    const CRect r(10, 20, 30, 40);
    EXPECT_TRUE(r.pointInside(CPoint(10, 20)));
    EXPECT_TRUE(r.pointInside(CPoint(29, 39)));
    EXPECT_FALSE(r.pointInside(CPoint(30, 25)));
    EXPECT_FALSE(r.pointInside(CPoint(15, 40)));
    EXPECT_TRUE(CRect(5, 5, 5, 9).isEmpty());
    EXPECT_FALSE(r.isEmpty());
}

TEST(Rect, BoundOfDisjointRectanglesNeverGoesNegative)
{
    CRect a(0, 0, 10, 10);
    a.bound(CRect(20, 30, 40, 50));
    // The left edge becomes max(0, 20) = 20 and the right edge min(10, 40) = 10. The right is then
    // pulled up to the left, and likewise the bottom to the top, so the result is an empty
    // rectangle at (20, 30) instead of one with a width of -10.
    EXPECT_EQ(CRect(20, 30, 20, 30), a);
    EXPECT_TRUE(a.isEmpty());
    CRect b(0, 0, 100, 100);
    b.bound(CRect(50, -10, 150, 60));
    EXPECT_EQ(CRect(50, 0, 100, 60), b);
    CRect c(0, 0, 10, 10);
    c.unite(CRect(-5, 2, 3, 20));
    // Uniting takes the smaller left and top and the larger right and bottom: min(0, -5) = -5,
    // min(0, 2) = 0, max(10, 3) = 10, max(10, 20) = 20.
    EXPECT_EQ(CRect(-5, 0, 10, 20), c);
}

TEST(Rect, CornersMoveOnlyTheirTwoCoordinates)
{
    CRect r(0, 0, 10, 10);
    r.setBottomLeft(CPoint(-2, 12));
    EXPECT_EQ(CRect(-2, 0, 10, 12), r);
    // The size is measured from the left and top, which stay put: right = -2 + 4 = 2 and bottom =
    // 0 + 5 = 5.
    r.setSize(CPoint(4, 5));
    EXPECT_EQ(CRect(-2, 0, 2, 5), r);
    // Far beyond 32 bits: no wrap.
    CRect big(0, 0, int64_t(1) << 40, 1);
    EXPECT_EQ(int64_t(1) << 40, big.getWidth());
}

TEST(Angle, StraightDirectionsAndQuadrants)
{
    const CPoint c(50, 50);
    struct Case {
        CPoint p;
        int64_t angle;
    };
    // Angles are in 64ths of a degree, counter-clockwise from the right, on a surface whose y
    // grows downwards. A point straight above the centre is therefore at 90 * 64 = 5760, and one
    // straight below at 270 * 64 = 17280.
    const Case cases[] = {
        {CPoint(100, 50), 0}, {CPoint(50, 0), 5760}, {CPoint(0, 50), 11520}, {CPoint(50, 100), 17280},
        {CPoint(50, 50), 17280},          // the centre itself counts as below
        {CPoint(100, 0), 2879},           // 45 degrees, truncated
        {CPoint(0, 0), 8640},             // 135 degrees
        {CPoint(0, 100), 14400},          // 225 degrees
        {CPoint(100, 100), 20160},        // 315 degrees
    };
    for (const Case& k : cases)
        EXPECT_NEAR(double(k.angle), double(convertPoint2Angle(c, k.p)), 1.0) << k.p.h << "," << k.p.v;
}

TEST(Color, NamedColoursAndSymbols)
{
    EXPECT_EQ(MakeCColor(255, 255, 255, 0), kTransparentCColor);
    EXPECT_EQ(MakeCColor(127, 127, 127, 255), kGreyCColor);
    EXPECT_EQ(MakeCColor(255, 0, 255, 255), kMagentaCColor);
    EXPECT_STREQ("\xE2\x88\x9E", kInfiniteSymbol);
}

TEST(Font, PlatformFontIsACacheDroppedByEveryChange)
{
    CFontDesc font("Helvetica", 12, kBoldFace | kItalicFace);
    cairo_font_face_t* face = font.getPlatformFont();
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(CAIRO_FONT_WEIGHT_BOLD, cairo_toy_font_face_get_weight(face));
    EXPECT_EQ(CAIRO_FONT_SLANT_ITALIC, cairo_toy_font_face_get_slant(face));
    // The same pointer twice in a row shows that the face is kept between calls and not built for
    // each one.
    EXPECT_EQ(face, font.getPlatformFont());
    font.setStyle(kUnderlineFace);
    // The face has to be fetched again after a change, since the pointer from before belongs to
    // the old style. The new style replaces the old flags instead of adding to them, so bold is
    // gone.
    face = font.getPlatformFont();
    EXPECT_EQ(CAIRO_FONT_WEIGHT_NORMAL, cairo_toy_font_face_get_weight(face));
    CFontDesc copy(font);
    EXPECT_TRUE(copy == font);
    copy.setName(nullptr);
    // Without a name there is no face to build, and callers have to expect null here.
    EXPECT_EQ(nullptr, copy.getPlatformFont());
    EXPECT_FALSE(copy == font);
}

namespace {

void writePng(const std::string& path, int w, int h, bool alpha, uint32_t colour)
{
    // The format decides whether the PNG carries an alpha channel, which is what getNoAlpha() is
    // later checked against: RGB24 is written without one, ARGB32 with one.
    cairo_surface_t* s = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, ((colour >> 16) & 255) / 255.0, ((colour >> 8) & 255) / 255.0, (colour & 255) / 255.0,
                          alpha ? 0.5 : 1.0);
    // SOURCE stores the colour together with its alpha as given, instead of blending it over what
    // the surface holds.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

// Low byte first, as the bitmap format wants it: 0x1234 becomes 34 12. put32 builds on this by
// writing the low half before the high one.
void put16(std::string& b, uint32_t v) { b += char(v & 255); b += char((v >> 8) & 255); }
void put32(std::string& b, uint32_t v) { put16(b, v & 0xFFFF); put16(b, v >> 16); }

// A 24-bit Windows bitmap, bottom row first: the left half `left`, the right
// half `right` (0xRRGGBB).
void writeBmp(const std::string& path, int w, int h, uint32_t left, uint32_t right)
{
    // Each row is padded to a multiple of four bytes. For w = 6 that is 18 bytes of pixels, (18 +
    // 3) & ~3 = 20, so two bytes of padding; with three rows the file has 54 + 60 = 114 bytes.
    const int rowBytes = (w * 3 + 3) & ~3;
    std::string b = "BM";
    put32(b, uint32_t(54 + rowBytes * h));
    put32(b, 0);
    // Pixels start after the 14-byte file header and the 40-byte info header, whose own size comes
    // next.
    put32(b, 54);
    put32(b, 40);
    put32(b, uint32_t(w));
    put32(b, uint32_t(h));
    put16(b, 1);
    put16(b, 24);
    // Six zero fields fill the info header up to its 40 bytes: 16 are written before them and 24
    // here. The zero in the compression field marks the pixels as uncompressed.
    for (int i = 0; i < 6; ++i)
        put32(b, 0);
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            const uint32_t c = x < w / 2 ? left : right;
            // Pixels are stored as blue, green, red, the reverse of reading 0xRRGGBB from the
            // left.
            row += char(c & 255);
            row += char((c >> 8) & 255);
            row += char((c >> 16) & 255);
        }
        row.resize(size_t(rowBytes), '\0');
        b += row;
    }
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when the function returns.
    std::ofstream(path, std::ios::binary) << b;
}

// A JPEG of one colour, through the system's image library.
bool writeJpeg(const std::string& path, int w, int h, uint32_t colour)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
    // The fill colour is 0xRRGGBBAA, so the colour moves up by eight bits and gets a full alpha:
    // 0x20C040 becomes 0x20C040FF.
    gdk_pixbuf_fill(pixbuf, (colour << 8) | 0xFF);
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), "jpeg", &error, "quality", "95", nullptr);
    // The error is set only when saving failed, and then belongs to the caller. Its text is
    // dropped; the result tells the fixture enough.
    if (error)
        g_error_free(error);
    g_object_unref(pixbuf);
    return saved;
}

// A copy of the test bundle with images in its resources, as the module's bundle.
class BundleBitmaps : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* stage = std::getenv("ZQ640_TEST_STAGE_DIR");
        ASSERT_NE(nullptr, stage);
        const std::string bundle = dir / "Gui.bundle";
        // The quotes keep each path a single argument for the shell, also when it contains spaces.
        ASSERT_EQ(0, std::system(("cp -r '" + std::string(stage) + "/plugins/TestThing.bundle' '" + bundle + "'").c_str()));
        // Its own identifier, so it loads beside the original.
        std::ifstream in(bundle + "/Contents/Info");
        std::stringstream text;
        text << in.rdbuf();
        std::string info = text.str();
        const size_t at = info.find("com.korvane.test.TestThing");
        ASSERT_NE(std::string::npos, at);
        // 26 is the length of the identifier searched for. The new one is a character longer,
        // which replace() allows; a change to the old identifier needs a new count here.
        info.replace(at, 26, "com.korvane.test.GuiBitmaps");
        std::ofstream(bundle + "/Contents/Info") << info;
        // Number 7 is found under this name, so ids are padded to five digits after "bmp". The
        // image is wholly magenta, which the colour key test relies on.
        writePng(bundle + "/Contents/Resources/bmp00007.png", 4, 3, false, 0xFF00FF);
        writePng(bundle + "/Contents/Resources/knob.png", 5, 6, true, 0x00FF00);
        // Number 8 exists only under this double extension, so that a lookup matching just the
        // start of a name would be caught.
        writePng(bundle + "/Contents/Resources/bmp00008.jpg.png", 2, 2, false, 0);
        writeBmp(bundle + "/Contents/Resources/bmp00009.bmp", 6, 3, 0xFF0000, 0x0000FF);
        ASSERT_TRUE(writeJpeg(bundle + "/Contents/Resources/bmp00010.jpg", 8, 8, 0x20C040));
        std::ofstream(bundle + "/Contents/Resources/bmp00011.pict") << "no decoder reads this";
        // Not files: nobody ever writes to the FIFO.
        fifo = bundle + "/Contents/Resources/bmp00012.png";
        ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
        ASSERT_EQ(0, ::mkdir((bundle + "/Contents/Resources/folder.png").c_str(), 0700));
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const uint8_t*>(bundle.c_str()), CFIndex(bundle.size()), true);
        gBundleRef = CFBundleCreate(nullptr, url);
        // The bundle was made from the URL, whose reference from the Create call is given back
        // here.
        CFRelease(url);
        ASSERT_NE(nullptr, gBundleRef);
    }
    // The global outlives the fixture, so it is cleared for the tests that follow.
    void TearDown() override { gBundleRef = nullptr; }
    TempDir dir;
    std::string fifo;
};

} // namespace

TEST_F(BundleBitmaps, NumberedAndNamedResourcesLoad)
{
    auto* numbered = new CBitmap(CResourceDescription(7));
    EXPECT_TRUE(numbered->isLoaded());
    EXPECT_EQ(4, numbered->getWidth());
    EXPECT_EQ(3, numbered->getHeight());
    EXPECT_TRUE(numbered->getNoAlpha());
    numbered->forget();

    auto* named = new CBitmap(CResourceDescription("knob.png"));
    EXPECT_TRUE(named->isLoaded());
    EXPECT_EQ(5, named->getWidth());
    EXPECT_FALSE(named->getNoAlpha());
    named->forget();

    // A name is looked up with its extension; an unknown id gives nothing.
    for (CBitmap* missing : {new CBitmap(CResourceDescription("knob")), new CBitmap(CResourceDescription(8))}) {
        // "knob" fails although knob.png is there, and 8 fails although bmp00008.jpg.png is there:
        // the name has to match in full.
        EXPECT_FALSE(missing->isLoaded());
        EXPECT_EQ(0, missing->getWidth());
        missing->forget();
    }
}

// A FIFO or a folder in an image's place gives no image, at once: the
// FIFO is not opened to wait for a writer. A reader that waits on it all the
// same is let go after a while by a writer that comes and leaves.
TEST_F(BundleBitmaps, AnImageThatIsNotAFileIsRefusedWithoutWaiting)
{
    bool waitedOn = false;
    {
        FifoRescue rescue(fifo);
        // The list builds all three bitmaps before the loop body runs for the first one, so every
        // load happens while the rescue is active.
        for (CBitmap* bitmap : {new CBitmap(CResourceDescription(12)), new CBitmap(CResourceDescription("bmp00012.png")),
                                new CBitmap(CResourceDescription("folder.png"))}) {
            EXPECT_FALSE(bitmap->isLoaded());
            EXPECT_EQ(0, bitmap->getWidth());
            bitmap->forget();
        }
        // Has to be asked before the rescue goes out of scope, hence the variable outside the
        // block.
        waitedOn = rescue.waitedOn();
    }
    EXPECT_FALSE(waitedOn) << "the FIFO was opened and waited on";
    // The files beside them still load.
    auto* named = new CBitmap(CResourceDescription("knob.png"));
    EXPECT_TRUE(named->isLoaded());
    named->forget();
}

// Every kind the numbered lookup takes is decoded and drawn: BMP rows come
// bottom first, JPEG is lossy; a kind without a decoder is not taken.
TEST_F(BundleBitmaps, BmpAndJpegResourcesAreDecodedAndDrawn)
{
    struct Case {
        const char* what;
        int32_t id;
        int width, height;
        CPoint probe;
        uint32_t colour;  // 0xRRGGBB at the probe
    };
    // The BMP is six pixels wide and changes colour at x = 3, so x = 1 lies in the left half and x
    // = 4 in the right. The JPEG is probed at its middle.
    const Case cases[] = {
        {"BMP, left half", 9, 6, 3, CPoint(1, 0), 0xFF0000},
        {"BMP, right half", 9, 6, 3, CPoint(4, 2), 0x0000FF},
        {"JPEG", 10, 8, 8, CPoint(4, 4), 0x20C040},
    };
    for (const Case& c : cases) {
        auto* bitmap = new CBitmap(CResourceDescription(c.id));
        ASSERT_TRUE(bitmap->isLoaded()) << c.what;
        EXPECT_EQ(c.width, bitmap->getWidth()) << c.what;
        EXPECT_EQ(c.height, bitmap->getHeight()) << c.what;
        EXPECT_TRUE(bitmap->getNoAlpha()) << c.what;
        Canvas canvas(10, 10);
        auto* context = new CDrawContext(nullptr, canvas.cr, nullptr);
        bitmap->draw(context, CRect(0, 0, c.width, c.height));
        context->forget();
        const uint32_t p = canvas.pixel(int(c.probe.h), int(c.probe.v));
        // Channels are compared one by one, each within 6 of 255, because JPEG does not give back
        // exact values.
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int((c.colour >> shift) & 255), int((p >> shift) & 255), 6) << c.what << " channel " << shift;
        bitmap->forget();
    }
    auto* pict = new CBitmap(CResourceDescription(11));
    // The file for number 11 does exist, so this shows that the kind is refused and not that the
    // lookup missed.
    EXPECT_FALSE(pict->isLoaded());
    pict->forget();
}

TEST_F(BundleBitmaps, MagentaKeyTurnsAnRgbImageTransparent)
{
    auto* bitmap = new CBitmap(CResourceDescription(7));
    bitmap->setTransparentColor(kMagentaCColor);
    // A key makes some pixels see-through, so a bitmap from a file without alpha no longer counts
    // as free of it.
    EXPECT_FALSE(bitmap->getNoAlpha());
    Canvas canvas(10, 10);
    auto* context = new CDrawContext(nullptr, canvas.cr, nullptr);
    bitmap->drawTransparent(context, CRect(2, 2, 6, 5));
    context->forget();
    EXPECT_EQ(0xFF000000u, canvas.pixel(3, 3));  // the black behind shows
    bitmap->forget();

    auto* alpha = new CBitmap(CResourceDescription("knob.png"));
    // The key equals the image's own green. Were it applied, the pixel would stay black; instead
    // the half-transparent green is blended over the black.
    alpha->setTransparentColor(MakeCColor(0, 255, 0));
    EXPECT_FALSE(alpha->getNoAlpha());
    Canvas second(10, 10);
    context = new CDrawContext(nullptr, second.cr, nullptr);
    alpha->drawTransparent(context, CRect(0, 0, 5, 6));
    context->forget();
    EXPECT_NE(0xFF000000u, second.pixel(1, 1));  // its own alpha rules, not the key
    alpha->forget();
}

TEST(Bitmap, WithoutBundleNothingLoads)
{
    gBundleRef = nullptr;
    auto* bitmap = new CBitmap(CResourceDescription(7));
    EXPECT_FALSE(bitmap->isLoaded());
    Canvas canvas(4, 4);
    auto* context = new CDrawContext(nullptr, canvas.cr, nullptr);
    bitmap->draw(context, CRect(0, 0, 4, 4));
    context->forget();
    // Drawing a bitmap that did not load is allowed and leaves the canvas as it was.
    EXPECT_EQ(0xFF000000u, canvas.pixel(1, 1));
    bitmap->forget();
}

TEST(Bitmap, InMemoryPixelsWithColourKeyAndOffset)
{
    // Three frames of 4 x 2 make a bitmap six pixels high, with the frames starting at y = 0, 2
    // and 4. The offsets below are these rows.
    CBitmap* strip = stripBitmap(4, 2, {kRedCColor, kMagentaCColor, kBlueCColor});
    Canvas canvas(8, 8);
    auto* context = new CDrawContext(nullptr, canvas.cr, nullptr);
    // The source offset picks the third frame.
    strip->draw(context, CRect(0, 0, 4, 2), CPoint(0, 4));
    EXPECT_EQ(argb(kBlueCColor), canvas.pixel(1, 1));
    strip->setTransparentColor(kMagentaCColor);
    strip->drawTransparent(context, CRect(4, 4, 8, 6), CPoint(0, 2));
    EXPECT_EQ(0xFF000000u, canvas.pixel(5, 5));
    // The key hides only its own colour: the red frame of the same bitmap is still painted.
    strip->drawTransparent(context, CRect(4, 0, 8, 2), CPoint(0, 0));
    EXPECT_EQ(argb(kRedCColor), canvas.pixel(5, 1));
    context->forget();
    strip->forget();
}
