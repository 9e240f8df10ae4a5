// Writes the reverb editor's pictures for one build (hall, room or plate)
// into a folder: backgrounds, the graph's axis strip, handle strips, the two
// bitmap fonts, zoom buttons and menu, the parameter box and the about
// screen. Magenta (255, 0, 255) is the transparent key of fonts and handles.
// Usage: aurel_bitmap_gen <output folder> <hall|room|plate>
#include "GridLabel.h"
#include "../HandleGeometry.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A character's position here is its cell in the font pictures, so changing the order moves the
// glyphs. kFontCount has to equal the length of this string.
const char* const kFontChars = "0123456789 .,=/*-+[]mskHz";
const int kFontCount = 25;
const int kTypeCount = 3;
// Ordered by reverb type. The names also become part of the background file names, so renaming one
// renames a picture.
const char* const kTypeNames[kTypeCount] = {"Hall", "Room", "Plate"};

struct Rgb {
    double r, g, b;
};

// Mixer look: dark panels, blue accents, one accent per reverb type.
const Rgb kPanel{0.16, 0.17, 0.19};
const Rgb kPanelDark{0.09, 0.10, 0.11};
const Rgb kEdge{0.35, 0.37, 0.41};
const Rgb kText{0.85, 0.88, 0.92};
const Rgb kAccent[kTypeCount] = {{0.20, 0.55, 0.95}, {0.25, 0.80, 0.55}, {0.90, 0.60, 0.20}};
// Full red and blue without green give exactly 255, 0, 255, which the transparent key needs.
const Rgb kMagenta{1.0, 0.0, 1.0};

// Set by main before the first picture is saved.
std::string gDir;
// Cleared by any failed write and turned into the exit code at the end.
bool gOk = true;

void Set(cairo_t* cr, const Rgb& c, double a = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void Fill(cairo_t* cr, double x, double y, double w, double h, const Rgb& c)
{
    Set(cr, c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

void Frame(cairo_t* cr, double x, double y, double w, double h, const Rgb& c)
{
    // The half-pixel shift centres the line on whole pixels, which keeps it one pixel wide and
    // sharp. With x = 0 and w = 17 it fills columns 0 and 16.
    Set(cr, c);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
    cairo_stroke(cr);
}

// y is the baseline of the text, not its top.
void Text(cairo_t* cr, double x, double y, double size, const char* text, const Rgb& c)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    Set(cr, c);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text);
}

// An image and the context that draws on it. Save also releases both, so it is called once and
// last; nothing can be drawn afterwards.
struct Picture {
    // Declared before cr, because members are built in this order and the context needs the
    // surface.
    cairo_surface_t* surface;
    cairo_t* cr;
    Picture(int w, int h)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface))
    {
    }
    void Save(const std::string& name)
    {
        cairo_surface_flush(surface);
        if (cairo_surface_write_to_png(surface, (gDir + "/" + name).c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "aurel_bitmap_gen: cannot write %s\n", name.c_str());
            // The run goes on, so one bad file doesn't keep the others from being written.
            gOk = false;
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

void Background(int type)
{
    Picture p(530, 450);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 450);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.20, 0.21, 0.24);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.11, 0.12, 0.13);
    cairo_set_source(p.cr, g);
    cairo_paint(p.cr);
    // The context keeps its own reference to the pattern, so ours can be dropped.
    cairo_pattern_destroy(g);
    Frame(p.cr, 0, 0, 530, 450, kEdge);
    // The graph's place in the editor, the size of one frame of Grid.png; its border is drawn one
    // pixel outside so that the grid doesn't cover it.
    Fill(p.cr, 13, 30, 504, 372, kPanelDark);
    Frame(p.cr, 12, 29, 506, 374, kEdge);
    Fill(p.cr, 14, 6, 60, 15, kPanel);
    Text(p.cr, 18, 17, 10, "Aurel", kText);
    // The closed parameter box: its title strip only.
    Fill(p.cr, 215, 2, 296, 23, kPanel);
    Frame(p.cr, 215, 2, 296, 23, kEdge);
    Text(p.cr, 222, 18, 11, (std::string("Reverb ") + kTypeNames[type]).c_str(), kAccent[type]);
    Text(p.cr, 20, 430, 10, kTypeNames[type], kAccent[type]);
    p.Save(std::string("Back_") + kTypeNames[type] + ".png");
}

// One picture of the axes per zoom range, 504 x 372 each, graph-local.
void Grid()
{
    static const char* const kRanges[9] = {"500ms", "1s", "2s", "3s", "4s", "5s", "10s", "25s", "50s"};
    // The same ranges as kRanges, in milliseconds; the two tables have to stay in step, as z
    // indexes both.
    static const double kMax[9] = {500, 1000, 2000, 3000, 4000, 5000, 10000, 25000, 50000};
    Picture p(504, 372 * 9);
    Set(p.cr, kPanelDark);
    cairo_paint(p.cr);
    cairo_set_line_width(p.cr, 1.0);
    for (int z = 0; z < 9; ++z) {
        cairo_save(p.cr);
        // Moves the origin to this range's frame, so all ranges share the coordinates below; 4s,
        // index 4, starts at y = 1488.
        cairo_translate(p.cr, 0, 372.0 * z);
        Set(p.cr, kEdge);
        // Front face, back face and the depth edges.
        cairo_rectangle(p.cr, 39.5, 209.5, 280, 84);
        // The back face is the front one moved 90 right and 90 up. Both are 280 pixels wide for
        // time and 84 high for level.
        cairo_rectangle(p.cr, 129.5, 119.5, 280, 84);
        cairo_move_to(p.cr, 39.5, 293.5);
        cairo_line_to(p.cr, 129.5, 203.5);
        cairo_move_to(p.cr, 39.5, 209.5);
        cairo_line_to(p.cr, 129.5, 119.5);
        cairo_move_to(p.cr, 319.5, 293.5);
        cairo_line_to(p.cr, 409.5, 203.5);
        cairo_move_to(p.cr, 319.5, 209.5);
        cairo_line_to(p.cr, 409.5, 119.5);
        cairo_stroke(p.cr);
        for (int k = 0; k <= 4; ++k) {
            // Ticks stand at the quarters of the range, 70 pixels apart: on 4s they are 0, 1000,
            // 2000, 3000 and 4000 ms.
            const double x = 39.5 + 70 * k;
            cairo_move_to(p.cr, x, 293.5);
            cairo_line_to(p.cr, x, 297.5);
            cairo_stroke(p.cr);
            Text(p.cr, x - 8, 306, 8, GridLabel(kMax[z], kMax[z] * k / 4).c_str(), kText);
        }
        Text(p.cr, 440, 20, 10, kRanges[z], kText);
        cairo_restore(p.cr);
    }
    p.Save("Grid.png");
}

// A handle strip: one frame per state (normal, being edited, disabled). The
// marker sits at the handle's hot spot, where its guides start; the value's
// rectangle stays clear (transparent) so that nothing covers its text.
void Handle(const AurelHandleGeometry& h)
{
    // Indexed by frame, so a handle can have at most three.
    static const Rgb kStates[3] = {{0.55, 0.60, 0.68}, {0.80, 1.0, 0.0}, {0.30, 0.31, 0.33}};
    const double w = double(h.width), fh = double(h.height);
    Picture p(int(h.width), int(h.height * h.frames));
    // Everything starts as the transparent key; what isn't drawn over stays see-through.
    Set(p.cr, kMagenta);
    cairo_paint(p.cr);
    for (int f = 0; f < h.frames; ++f) {
        const double top = f * fh;
        cairo_save(p.cr);
        // This frame, less the value's rectangle.
        cairo_set_fill_rule(p.cr, CAIRO_FILL_RULE_EVEN_ODD);
        // Under the even-odd rule the inner rectangle counts twice and so falls outside the clip,
        // which leaves a hole where the value is shown.
        cairo_rectangle(p.cr, 0, top, w, fh);
        cairo_rectangle(p.cr, double(h.textLeft), top + double(h.textTop), double(h.textRight - h.textLeft),
                        double(h.textBottom - h.textTop));
        cairo_clip(p.cr);
        Set(p.cr, kStates[f]);
        cairo_rectangle(p.cr, 1.5, top + 1.5, w - 3, fh - 3);
        cairo_set_line_width(p.cr, 1.0);
        cairo_stroke(p.cr);
        // Whole inside the picture: a hot spot on its edge has the dot beside it.
        const double r = 2.0;
        // Keeps the dot's centre 2.5 pixels from the edges: a hot spot at 0 gives 0.5, raised to
        // 2.5, so the dot covers 0.5 to 4.5.
        const double x = std::min(std::max(double(h.cursorH) + 0.5, r + 0.5), w - r - 0.5);
        const double y = std::min(std::max(double(h.cursorV) + 0.5, r + 0.5), fh - r - 0.5);
        cairo_arc(p.cr, x, top + y, r, 0, 2 * M_PI);
        cairo_fill(p.cr);
        // Lifts the clip. Clips only ever shrink, so without this the next frame would be cut away
        // entirely.
        cairo_restore(p.cr);
    }
    p.Save(h.strip);
}

// A bitmap font: the characters stacked vertically, 6 x 9 each; `sets`
// glyph sets below each other, one per colour.
void Font(const char* name, const Rgb* colours, int sets)
{
    Picture p(6, 9 * kFontCount * sets);
    Set(p.cr, kMagenta);
    cairo_paint(p.cr);
    cairo_font_options_t* options = cairo_font_options_create();
    // Smoothed edges would mix the glyph's colour with magenta; such pixels no longer match the
    // key and would show as a coloured fringe.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(p.cr, options);
    cairo_font_options_destroy(options);
    for (int s = 0; s < sets; ++s)
        for (int i = 0; i < kFontCount; ++i) {
            const char text[2] = {kFontChars[i], 0};
            // Cells are 9 high and the baseline is 8 below the cell's top. The 'm', character 20,
            // of the second set begins at 9 x (25 + 20) = 405.
            Text(p.cr, 0, 9.0 * (s * kFontCount + i) + 8, 8, text, colours[s]);
        }
    p.Save(name);
}

// A type-following strip: `frames` frames of w x h per type, hall, room,
// plate stacked.
template <typename DrawFrame>
void TypeStrip(const char* name, int w, int h, int frames, DrawFrame draw)
{
    Picture p(w, h * frames * kTypeCount);
    for (int t = 0; t < kTypeCount; ++t)
        for (int f = 0; f < frames; ++f) {
            cairo_save(p.cr);
            // The frames of one type stay together: for the zoom texts, 9 frames of 15 pixels,
            // room's 4s is frame 1 x 9 + 4 = 13, at y = 195.
            cairo_translate(p.cr, 0, h * (t * frames + f));
            cairo_rectangle(p.cr, 0, 0, w, h);
            // A drawing that overruns its frame can't spill into the neighbours.
            cairo_clip(p.cr);
            draw(p.cr, t, f);
            cairo_restore(p.cr);
        }
    p.Save(name);
}

void Controls()
{
    TypeStrip("ZoomOut.png", 17, 15, 2, [](cairo_t* cr, int t, int f) {
        // Frame 1 is filled with the type's accent colour, frame 0 with the plain panel.
        Fill(cr, 0, 0, 17, 15, f ? kAccent[t] : kPanel);
        Frame(cr, 0, 0, 17, 15, kEdge);
        Fill(cr, 4, 7, 9, 1, kText);
    });
    TypeStrip("ZoomIn.png", 17, 15, 2, [](cairo_t* cr, int t, int f) {
        Fill(cr, 0, 0, 17, 15, f ? kAccent[t] : kPanel);
        Frame(cr, 0, 0, 17, 15, kEdge);
        Fill(cr, 4, 7, 9, 1, kText);
        Fill(cr, 8, 3, 1, 9, kText);
    });
    // In the order of the graph's ranges, so a frame number is also a zoom index.
    static const char* const kRanges[9] = {"500ms", "1s", "2s", "3s", "4s", "5s", "10s", "25s", "50s"};
    TypeStrip("Zoom_text.png", 50, 15, 9, [](cairo_t* cr, int t, int f) {
        Fill(cr, 0, 0, 50, 15, kPanel);
        Frame(cr, 0, 0, 50, 15, kAccent[t]);
        Text(cr, 6, 11, 9, kRanges[f], kText);
    });
    TypeStrip("AutozoomSW.png", 84, 14, 2, [](cairo_t* cr, int t, int f) {
        Fill(cr, 0, 0, 84, 14, kPanel);
        Frame(cr, 0, 0, 84, 14, kEdge);
        Fill(cr, 3, 4, 6, 6, f ? kAccent[t] : kPanelDark);
        Text(cr, 14, 11, 9, "Autozoom", kText);
    });
    TypeStrip("Dial.png", 15, 23, 2, [](cairo_t* cr, int t, int f) {
        Fill(cr, 0, 0, 15, 23, kPanel);
        Set(cr, kAccent[t]);
        cairo_arc(cr, 7.5, 11.5, 5.5, 0, 2 * M_PI);
        cairo_stroke(cr);
        // The mark is a flat bar, 9 x 1, in frame 0 and an upright one, 1 x 11, in frame 1.
        Fill(cr, f ? 7 : 3, f ? 6 : 11, f ? 1 : 9, f ? 11 : 1, kText);
    });
    for (int open = 0; open < 2; ++open)
        TypeStrip(open ? "Type_open.png" : "Type_close.png", 296, 23, 1, [open](cairo_t* cr, int t, int) {
            Fill(cr, 0, 0, 296, 23, open ? kPanelDark : kPanel);
            Frame(cr, 0, 0, 296, 23, kEdge);
            Text(cr, 7, 16, 11, (std::string("Reverb ") + kTypeNames[t]).c_str(), kAccent[t]);
        });
    // First index is the column, second the row. Columns are 137 pixels apart and rows 15, so the
    // last baseline, 16 + 60 = 76, still fits the height of 92.
    static const char* const kNames[2][5] = {{"Rev Time", "Ini Delay", "Decay", "Room Size", "Diffusion"},
                                             {"HPF", "LPF", "Hi Ratio", "Low Ratio", "Low Freq"}};
    auto box = [](cairo_t* cr, int t, int) {
        Fill(cr, 0, 0, 296, 92, kPanel);
        Frame(cr, 0, 0, 296, 92, kAccent[t]);
        for (int c = 0; c < 2; ++c)
            for (int r = 0; r < 5; ++r)
                Text(cr, 10 + 137 * c, 16 + 15 * r, 9, kNames[c][r], kText);
    };
    // The resting and the sliding box share one drawing, so the picture doesn't change when the
    // slide ends.
    TypeStrip("ParaBox_open.png", 296, 92, 1, box);
    TypeStrip("ParaBox_move.png", 296, 92, 1, box);
    TypeStrip("ParaBox_close.png", 296, 92, 1, [](cairo_t* cr, int, int) { Fill(cr, 0, 0, 296, 92, kPanel); });
}

void About()
{
    Picture p(530, 450);
    // Slightly transparent, unlike the other backgrounds, as the alpha is stored in the PNG.
    Set(p.cr, kPanelDark, 0.96);
    cairo_paint(p.cr);
    Frame(p.cr, 0, 0, 530, 450, kEdge);
    Text(p.cr, 20, 60, 28, "Aurel", kText);
    Text(p.cr, 20, 86, 12, "Reverb for the ZQ640", kText);
    p.Save("saur_bak_vr.png");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: aurel_bitmap_gen <output folder> <hall|room|plate>\n");
        return 2;
    }
    // Only used as a prefix for the file names; the folder has to exist already, or every write
    // fails.
    gDir = argv[1];
    const std::string build = argv[2];
    if (build != "hall" && build != "room" && build != "plate") {
        std::fprintf(stderr, "aurel_bitmap_gen: unknown build '%s'\n", argv[2]);
        return 2;
    }
    for (int t = 0; t < kTypeCount; ++t)
        Background(t);
    Grid();
    for (const AurelHandleGeometry& h : kAurelHandles)
        Handle(h);
    // Handle values: normal, being edited, disabled.
    const Rgb edit[3] = {kText, {0.80, 1.0, 0.0}, {0.40, 0.41, 0.44}};
    // The sets follow the order of the handle frames, so one state number picks both the frame and
    // the text colour.
    Font("Font_edit.png", edit, 3);
    // Read-outs follow the type.
    const Rgb para[3] = {kAccent[0], kAccent[1], kAccent[2]};
    Font("Font_para.png", para, 3);
    Controls();
    About();
    // 0 when every picture was written, 1 when a write failed; wrong arguments have already
    // returned 2.
    return gOk ? 0 : 1;
}
