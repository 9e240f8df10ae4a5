// The compiled-in artwork. Every control takes its size from its image, so
// an image that is missing or sized wrongly makes an invisible or
// overlapping control: each image is checked against the frame geometry the
// page layouts give it, and every image path named in the application's
// code must be one of them.
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace {

struct Geometry {
    int width;   // one frame
    int height;  // one frame
    int frames;  // stacked top to bottom
    const char* why;
};

// Frame geometry by image, from the positions of the controls that use it.
const std::map<QString, Geometry>& expected()
{
    static const std::map<QString, Geometry> table = {
        // Channel strips, 50 pixels wide.
        {"zq_btn_mute.png", {21, 20, 3, "(4, 311), left of the fader shield at x 26"}},
        {"zq_btn_solo.png", {21, 20, 3, "(4, 337), 26 rows below mute"}},
        {"zq_btn_hpf.png", {21, 20, 3, "(25, 53), above the phase button at y 79"}},
        {"zq_btn_phase.png", {21, 20, 3, "(25, 79), above the insert menu at y 107"}},
        {"zq_btn_link.png", {24, 12, 3, "(38, 0) across both strips, above the gap at y 13"}},
        {"zq_knob_wh.png", {28, 28, 121, "pan dial x 12..39, y 248..275; send dial x 10..37"}},
        {"zq_fdr_silver.png", {16, 28, 1, "fader x 32..47: the knob fills the width"}},
        {"zq_640_meter_led_s_on.png", {10, 78, 1, "type 1: 36 rows every other row, 5-row over mark"}},
        {"zq_icon_analog.png", {22, 30, 1, "(24, 18), above the HPF button"}},
        {"zq_icon_line.png", {22, 30, 1, "(24, 18)"}},
        {"zq_icon_adat.png", {22, 30, 1, "(24, 18)"}},
        {"zq_back_effect.png", {43, 50, 1, "effect module x 2..44, y 127..176"}},
        {"zq_btn_on.png", {20, 20, 3, "effect on/off, 22 pixels left of the edit button"}},
        {"zq_btn_e.png", {20, 20, 4, "effect edit, four frames; master at (34, 133)"}},
        {"zq_back_48v.png", {15, 21, 1, "phantom-power module 15 x 21"}},
        {"zq_led_48v_on.png", {9, 9, 1, "LED at (3, 10) in the module"}},
        {"zq_back_640_ch.png", {100, 497, 1, "strip pair x 102 i .. 102 i + 99, y 17 .. 513"}},
        {"zq_back_gap.png", {3, 484, 1, "drawn at (49, 13) between the strips of a pair"}},
        // Master unit, DAW/master area.
        {"zq_btn_send.png", {20, 20, 3, "(12, 133), left of the edit button at x 34"}},
        {"zq_knob_s_wh.png", {25, 25, 121, "reverb dials x 6..30 and 39..63, y 196..220"}},
        {"zq_fdr_red.png", {16, 28, 1, "master fader x 42..57"}},
        {"zq_640_meter_led_l_on.png", {12, 111, 1, "type 2: 52 rows every other row, 6-row over mark"}},
        {"zq_btn_hp.png", {21, 20, 3, "(3, 308) and (26, 308) in the 47-pixel unit"}},
        {"zq_output_tab.png", {49, 34, 4, "tabs at y 0, 36, 72, 108 of the 49 x 142 unit"}},
        {"zq_back_640_daw_master.png", {169, 538, 1, "drawn at (4, 0) in the 175 x 538 area"}},
        {"zq_back_640_daw_master_meter.png", {169, 387, 1, "the area is 387 high in the meter view"}},
        // Mixer area: 51 pixels a strip, drawn at (1, 2) above the pairs.
        {"zq_ch_name_bar_1.png", {1222, 15, 1, "24 strips"}},
        {"zq_ch_name_bar_2.png", {916, 15, 1, "18 strips"}},
        {"zq_ch_name_bar_3.png", {916, 15, 1, "18 strips"}},
        {"zq_ch_name_bar_4.png", {610, 15, 1, "12 strips"}},
        {"zq_ch_name_bar_5.png", {814, 15, 1, "16 strips"}},
        {"zq_ch_name_bar_6.png", {712, 15, 1, "14 strips"}},
        {"zq_ch_name_bar_7.png", {712, 15, 1, "14 strips"}},
        // Strip scroll bar x 0..813, y 5..20, area 814 x 24.
        {"zq_640_back_scroll.png", {814, 24, 1, "the scroll-bar area"}},
        {"zq_btn_ch_select_l.png", {16, 16, 2, "left button, normal above pressed"}},
        {"zq_btn_ch_select_r.png", {16, 16, 2, "right button"}},
        {"zq_640_scroll.png", {521, 16, 1, "16 of 24 strips of the 782-pixel groove"}},
        {"zq_640_scroll_l.png", {695, 16, 1, "16 of 18 strips"}},
        // Meter area x 0..813, y 0..160.
        {"zq_back_640_meter_l_1.png", {814, 161, 1, "layout kind 0"}},
        {"zq_back_640_meter_l_2.png", {814, 161, 1, "layout kind 1"}},
        {"zq_back_640_meter_l_3.png", {814, 161, 1, "layout kind 2"}},
        {"zq_back_640_meter_s_1.png", {814, 161, 1, "layout kinds 3 and 7"}},
        {"zq_back_640_meter_l_4.png", {814, 161, 1, "layout kind 4"}},
        {"zq_back_640_meter_m_1.png", {814, 161, 1, "layout kind 5"}},
        {"zq_back_640_meter_m_2.png", {814, 161, 1, "layout kind 6"}},
        {"zq_serectbar_640_meter.png", {528, 13, 1, "select bar y 142..154: 16 meters of 33 pixels"}},
        // Tool area, 27 high; window widths 995, 893 and 791 less the margins.
        {"zq_back_640_top_l.png", {991, 27, 1, "16 strips or more"}},
        {"zq_back_640_top_m.png", {889, 27, 1, "14 strips"}},
        {"zq_back_640_top_s.png", {787, 27, 1, "12 strips"}},
        {"zq_btn_close.png", {18, 20, 4, "(6, 3), left of the minimise button at x 25"}},
        {"zq_btn_minimum.png", {18, 20, 4, "(25, 3)"}},
        {"zq_btn_file.png", {19, 20, 4, "(65, 3), left of the scene number at x 85"}},
        {"zq_btn_store.png", {40, 20, 4, "(264, 3)"}},
        {"zq_btn_top_mix.png", {33, 16, 4, "(369, 6), views 35 pixels apart"}},
        {"zq_btn_meter.png", {33, 16, 4, "(404, 6)"}},
        {"zq_btn_setting.png", {33, 16, 4, "(439, 6)"}},
        {"zq_btn_info.png", {33, 16, 4, "(474, 6)"}},
        {"zq_btn_question.png", {20, 20, 4, "(761, 3) in the 787-pixel bar"}},
        {"zq_btn_pulldown.png", {20, 20, 4, "(129, 0) in the 149 x 20 scene list"}},
        {"zq_back_pulldown.png", {187, 355, 1, "scene list popup 187 x 355"}},
        {"zvm_bak_textbox_pulldown.png", {175, 15, 2, "rows from (6, 10), 15 high, 1 apart"}},
        // About page and main window.
        {"zq_640_back_about.png", {991, 537, 1, "the page (0, 0)-(990, 536)"}},
        {"zq_btn_check_update.png", {144, 20, 4, "(35, 195) under the blocker (35,195)-(178,214)"}},
        {"zq640_icon_128.png", {128, 128, 1, "the window icon"}},
        {"arrow_mac.png", {12, 19, 1, "the pointer, hot spot (0, 0)"}},
        // Setup page.
        {"zq_knob_bk.png", {28, 28, 121, "output level dials 28 x 28"}},
        {"zq_640_back_setting.png", {991, 537, 1, "the page (0, 0)-(990, 536)"}},
        {"zq_back_hp_knob_dis.png", {35, 37, 1, "the covers over the level dials, 35 x 37"}},
        {"zq_btn_controlpanel.png", {143, 20, 4, "(19, 88), as wide as the boxes below it"}},
        {"zq_btn_square.png", {16, 16, 4, "mode buttons 33 rows apart, knob toggles left of x 799"}},
        // Effect windows: tool bar from (2, 2), 27 high; the middle is
        // stretched between the ends (left end 5 wide: the middle starts at
        // x 7). Preset list scroll bar x 167..179.
        {"fx_toolbar_l.png", {5, 27, 1, "(2, 2), left of the middle at x 7"}},
        {"fx_toolbar_c.png", {8, 27, 1, "stretched to the editor width less the ends"}},
        {"fx_toolbar_r.png", {5, 27, 1, "right of the middle"}},
        {"ch_fx_icon0.png", {32, 32, 1, "the channel-strip window's icon"}},
        {"aurel_icon.png", {32, 32, 1, "the reverb window's icon"}},
        {"zvm_nsw_scr_up_1.png", {13, 13, 2, "scroll bar 13 wide, normal over pressed"}},
        {"zvm_nsw_scr_dow_1.png", {13, 13, 2, "scroll bar 13 wide, normal over pressed"}},
        {"zvm_skb_up.png", {13, 4, 1, "handle top"}},
        {"zvm_skb_dow.png", {13, 4, 1, "handle bottom"}},
        {"zvm_skb_mid.png", {13, 7, 1, "handle grip"}},
        {"zvm_skb_gap.png", {13, 1, 1, "handle body, stretched"}},
        // Scene store and import dialogs.
        {"zq_back_store.png", {247, 472, 1, "the store dialog, 247 x 472"}},
        {"zq_back_import.png", {462, 433, 1, "the import dialog, 462 x 433"}},
        {"zq_btn_ok.png", {58, 20, 4, "(106, 435), left of cancel at x 168; (323, 396) and x 385"}},
        {"zq_btn_cancel.png", {58, 20, 4, "(168, 435) in the 247-pixel dialog"}},
        {"zq_btn_import.png", {20, 20, 4, "(221, 214) between the lists at x 216 and 245"}},
        {"zq_btn_folder.png", {20, 20, 4, "(197, 41), above the left list at y 64"}},
        {"zvm_bak_textbox_store.png", {189, 15, 3, "rows (0, 16 r)-(188, 16 r + 14)"}},
        {"zq_back_textbox.png", {189, 15, 3, "rows (0, 16 r)-(188, 16 r + 14)"}},
    };
    return table;
}

QImage load(const QString& name) { return QImage(":/images/" + name); }

class ArtworkTest : public ::testing::Test {
protected:
    void SetUp() override { zqtest::ensureApp(); }
};

TEST_F(ArtworkTest, EveryImageHasTheFrameGeometryItsControlsNeed)
{
    for (const auto& [name, g] : expected()) {
        SCOPED_TRACE(name.toStdString() + ": " + g.why);
        const QImage image = load(name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), g.width);
        EXPECT_EQ(image.height(), g.height * g.frames);
        EXPECT_TRUE(image.hasAlphaChannel());
    }
}

// The setup page's digital-mode labels ("ADAT", "S/PDIF", right of their
// buttons at x 143) lie inside the left panel: no letter reaches its edge.
TEST_F(ArtworkTest, TheDigitalModeLabelsStayInsideTheirPanel)
{
    const QImage page = load("zq_640_back_setting.png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    // The panel's right edge: the dark border line on a row without text.
    const auto dark = [](QRgb c) { return qRed(c) < 0x18 && qGreen(c) < 0x18 && qBlue(c) < 0x18; };
    int edge = -1;
    for (int x = 150; x < 236 && edge < 0; ++x)
        if (dark(page.pixel(x, 350)))
            edge = x;
    ASSERT_GT(edge, 163) << "no panel edge right of the labels";
    for (int top : {190, 223, 260, 293}) {
        SCOPED_TRACE(top);
        int letters = 0, rightmost = -1;
        for (int y = top; y < top + 16; ++y)
            for (int x = 163; x < 236; ++x)
                if (qGray(page.pixel(x, y)) > 0x60) {
                    ++letters;
                    rightmost = std::max(rightmost, x);
                }
        EXPECT_GT(letters, 20) << "no label";
        EXPECT_LT(rightmost, edge - 1) << "the label runs to the panel's edge at x " << edge;
    }
}

TEST_F(ArtworkTest, NoImageIsCompiledInWithoutAGeometry)
{
    const QStringList present = QDir(":/images").entryList(QDir::Files);
    EXPECT_EQ(present.size(), static_cast<int>(expected().size()));
    for (const QString& name : present)
        EXPECT_TRUE(expected().count(name)) << name.toStdString();
}

TEST_F(ArtworkTest, EveryImagePathNamedInTheCodeIsCompiledIn)
{
    const char* source = std::getenv("ZQ640_EDITOR_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const QString root = QDir(source).canonicalPath();
    const QRegularExpression path(R"re(":/images/([^"]+)")re");
    int files = 0;
    QDirIterator it(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString rel = QDir(root).relativeFilePath(file);
        if (rel.startsWith("artwork/") || rel.contains("/tests/") || rel.startsWith("tests/"))
            continue;
        ++files;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = path.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            SCOPED_TRACE(rel.toStdString() + " names " + name.toStdString());
            if (name.contains('%')) {
                // A numbered family such as "icon%1.png": at least one must exist.
                QString pattern = QRegularExpression::escape(name);
                pattern.replace(QRegularExpression(R"(\\?%[0-9a-z])"), "[0-9]+");
                const QStringList all = QDir(":/images").entryList(QDir::Files);
                EXPECT_FALSE(all.filter(QRegularExpression("^" + pattern + "$")).isEmpty());
                continue;
            }
            EXPECT_TRUE(expected().count(name)) << "no geometry for it";
            EXPECT_FALSE(load(name).isNull());
        }
    }
    EXPECT_GT(files, 10) << "the application's sources were not found";
}

// Rows of a meter's lit image that hold light.
std::set<int> litRows(const QImage& image)
{
    std::set<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (qAlpha(image.pixel(image.width() / 2, y)) > 0)
            rows.insert(y);
    return rows;
}

TEST_F(ArtworkTest, MeterImagesLightOneSegmentPerCount)
{
    struct Case {
        const char* name;
        int top;         // highest count below over
        int overHeight;  // rows of the over mark
    };
    const Case cases[] = {{"zq_640_meter_led_s_on.png", 36, 5}, {"zq_640_meter_led_l_on.png", 52, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = load(c.name);
        const int h = image.height();
        const std::set<int> lit = litRows(image);
        // The bar of count n covers rows h - (2n - 1) .. h - 1: n lit rows.
        for (int n = 1; n <= c.top; ++n) {
            int inBar = 0;
            for (int y = h - (2 * n - 1); y < h; ++y)
                inBar += lit.count(y);
            ASSERT_EQ(inBar, n) << "count " << n;
        }
        // Over: the top rows are lit and do not touch the top segment.
        for (int y = 0; y < c.overHeight; ++y)
            EXPECT_TRUE(lit.count(y)) << y;
        EXPECT_LT(c.overHeight, h - (2 * c.top - 1));
    }
}

TEST_F(ArtworkTest, FramesOfAStripDiffer)
{
    struct Case {
        const char* name;
        int frames;
        std::vector<std::pair<int, int>> distinct;
    };
    const Case cases[] = {
        {"zq_btn_mute.png", 3, {{0, 1}}},
        {"zq_btn_e.png", 4, {{0, 1}, {0, 2}, {0, 3}}},
        {"zq_output_tab.png", 4, {{0, 1}, {1, 3}}},
        {"zq_btn_close.png", 4, {{0, 2}, {0, 3}}},
        {"zq_knob_wh.png", 121, {{0, 60}, {60, 120}, {0, 120}}},
        {"zvm_bak_textbox_pulldown.png", 2, {{0, 1}}},
        {"zq_btn_ch_select_l.png", 2, {{0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = load(c.name);
        const int h = image.height() / c.frames;
        for (const auto& [a, b] : c.distinct)
            EXPECT_NE(image.copy(0, a * h, image.width(), h), image.copy(0, b * h, image.width(), h))
                << a << " vs " << b;
    }
}

}  // namespace
