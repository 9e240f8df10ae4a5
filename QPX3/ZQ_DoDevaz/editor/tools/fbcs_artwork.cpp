// Draws the channel-strip editor's bitmaps into a folder:
//   fbcs_artwork <folder>
// Frame strips stack frames vertically; several strips stand side by side as
// columns (normal, highlighted, disabled, ...), each as wide as its control.
#include "StripPlaces.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

struct Rgb {
    double r, g, b;
};

const Rgb kPanel = {0.16, 0.17, 0.19};
const Rgb kPanelDark = {0.10, 0.11, 0.12};
const Rgb kBlue = {0.0, 0.455, 0.541};       // (0, 116, 138)
const Rgb kCyan = {0.404, 0.996, 1.0};       // (103, 254, 255)
const Rgb kText = {0.671, 0.941, 0.984};     // (171, 240, 251)
const Rgb kGrey = {0.31, 0.31, 0.31};
const Rgb kLight = {0.80, 0.80, 0.80};
const Rgb kLabel = {0.72, 0.80, 0.82};

std::string gFolder;
int gFailures = 0;

void Set(cairo_t* cr, const Rgb& c, double a = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void Fill(cairo_t* cr, double x, double y, double w, double h, const Rgb& c, double a = 1.0)
{
    Set(cr, c, a);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

void Frame(cairo_t* cr, double x, double y, double w, double h, const Rgb& c)
{
    Set(cr, c);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
    cairo_stroke(cr);
}

template <typename F>
void Image(const char* name, int w, int h, F draw)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    draw(cr);
    cairo_destroy(cr);
    const std::string path = gFolder + "/" + name;
    if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "fbcs_artwork: cannot write %s\n", path.c_str());
        ++gFailures;
    }
    cairo_surface_destroy(s);
}

// A panel with a lighter border, optionally a title bar.
void Panel(cairo_t* cr, int w, int h, const Rgb& c)
{
    Fill(cr, 0, 0, w, h, c);
    Frame(cr, 0, 0, w, h, kGrey);
}

// A strip of `frames` knob frames of size x size in `columns` columns; the
// pointer turns clockwise from a0 to a1 degrees (0 = straight down).
void Knob(const char* name, int width, int size, int frames, int columns, double a0, double a1, double radius,
          double cx, double cy)
{
    const Rgb face[] = {{0.30, 0.32, 0.35}, {0.30, 0.32, 0.35}, {0.22, 0.22, 0.22}, {0.30, 0.32, 0.35}};
    const Rgb mark[] = {kLight, kCyan, kGrey, {1.0, 0.55, 0.1}};
    Image(name, width * columns, size * frames, [&](cairo_t* cr) {
        for (int c = 0; c < columns; ++c) {
            for (int f = 0; f < frames; ++f) {
                const double ox = c * width + cx, oy = f * size + cy;
                Set(cr, face[c]);
                cairo_arc(cr, ox, oy, radius, 0, 2 * M_PI);
                cairo_fill(cr);
                const double deg = a0 + (a1 - a0) * f / (frames - 1);
                const double rad = (deg + 90.0) * M_PI / 180.0;  // from straight down, clockwise
                Set(cr, mark[c]);
                cairo_set_line_width(cr, radius > 10 ? 3 : 1.5);
                cairo_move_to(cr, ox + std::cos(rad) * radius * 0.25, oy + std::sin(rad) * radius * 0.25);
                cairo_line_to(cr, ox + std::cos(rad) * radius * 0.95, oy + std::sin(rad) * radius * 0.95);
                cairo_stroke(cr);
            }
        }
    });
}

// A vertical meter strip: frame k lights k segments from the bottom.
void Meter(const char* name, int w, int h, int frames)
{
    Image(name, w * 2, h * frames, [&](cairo_t* cr) {
        for (int c = 0; c < 2; ++c) {
            for (int f = 0; f < frames; ++f) {
                Fill(cr, c * w, f * h, w, h, kPanelDark);
                const double lit = double(h) * f / (frames - 1);
                Fill(cr, c * w, f * h + h - lit, w, lit, c == 0 ? Rgb{0.2, 0.85, 0.35} : kGrey);
            }
        }
    });
}

// A strip of `frames` frames of w x h for a button: frame 0 off, 1 on, 2 pressed.
void Switch(const char* name, int w, int h, int frames, const char* label)
{
    Image(name, w, h * frames, [&](cairo_t* cr) {
        for (int f = 0; f < frames; ++f) {
            Fill(cr, 0, f * h, w, h, f == 0 ? kPanel : (f == 1 ? kBlue : kPanelDark));
            Frame(cr, 0, f * h, w, h, f == 0 ? kGrey : kCyan);
            if (label) {
                Set(cr, f == 0 ? kLight : kText);
                cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
                cairo_set_font_size(cr, h > 20 ? 10 : 8);
                cairo_text_extents_t e;
                cairo_text_extents(cr, label, &e);
                cairo_move_to(cr, (w - e.width) / 2 - e.x_bearing, f * h + (h - e.height) / 2 - e.y_bearing);
                cairo_show_text(cr, label);
            }
        }
    });
}

// The 5 x 11 bitmap font: 21 characters one under the other, columns
// normal, highlighted, disabled.
void Font()
{
    static const char kChars[] = "0123456789 .,=/F-+kIN";
    const Rgb colour[] = {kLight, kCyan, kGrey};
    Image("fbcs_fon.png", 15, 11 * 21, [&](cairo_t* cr) {
        cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 8);
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 21; ++i) {
                const char s[2] = {kChars[i], 0};
                Set(cr, colour[c]);
                cairo_move_to(cr, c * 5, i * 11 + 9);
                cairo_show_text(cr, s);
            }
        }
    });
}

void Title(cairo_t* cr, const char* text, double x, double y, double size)
{
    Set(cr, kText);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text);
}

enum class Align { kLeft, kCentre, kRight };

// A label in the box (vertically centred), in the small label font; a text
// that does not fit its box is a layout fault.
void Label(cairo_t* cr, const char* text, const StripPlaces::Box& box, Align align, const Rgb& colour, bool bold)
{
    Set(cr, colour);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 7.5);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    if (e.width > box.w + 0.5) {
        std::fprintf(stderr, "fbcs_artwork: \"%s\" is wider than its place\n", text);
        ++gFailures;
    }
    double x = box.x - e.x_bearing;
    if (align == Align::kCentre)
        x += (box.w - e.width) / 2;
    else if (align == Align::kRight)
        x += box.w - e.width;
    cairo_move_to(cr, std::round(x), std::round(box.y + (box.h - e.height) / 2 - e.y_bearing));
    cairo_show_text(cr, text);
}

// Each dial's name left of it and its value's unit after its text.
void DialLabels(cairo_t* cr, const StripPlaces::Dial& d)
{
    Label(cr, d.name, StripPlaces::NameBox(d), Align::kRight,
          kLabel, true);
    const char* unit = StripPlaces::UnitOf(d.tag);
    if (unit && *unit)
        Label(cr, unit, StripPlaces::UnitBox(d), Align::kLeft, kLight, false);
}

// A section frame with its lower corner cut back so that the Focus Blend
// knob below it keeps clear of the line: `inner` is the x of the cut's side,
// `cutTop` where the cut starts.
void SectionFrame(cairo_t* cr, double left, double top, double right, double bottom, double inner, double cutTop,
                  bool cutRight)
{
    Set(cr, kGrey);
    cairo_set_line_width(cr, 1);
    const double l = left + 0.5, t = top + 0.5, r = right - 0.5, b = bottom - 0.5, i = inner + 0.5, c = cutTop + 0.5;
    cairo_move_to(cr, l, t);
    cairo_line_to(cr, r, t);
    if (cutRight) {
        cairo_line_to(cr, r, c);
        cairo_line_to(cr, i, c);
        cairo_line_to(cr, i, b);
        cairo_line_to(cr, l, b);
    } else {
        cairo_line_to(cr, r, b);
        cairo_line_to(cr, i, b);
        cairo_line_to(cr, i, c);
        cairo_line_to(cr, l, c);
    }
    cairo_close_path(cr);
    cairo_stroke(cr);
}

void Background(const char* name, bool mono)
{
    Image(name, 560, 315, [&](cairo_t* cr) {
        Fill(cr, 0, 0, 560, 315, kPanelDark);
        Fill(cr, 4, 4, 552, 307, kPanel);
        Title(cr, mono ? "CHANNEL STRIP  MONO" : "CHANNEL STRIP", 34, 23, 13);
        Fill(cr, 314, 6, 217, 21, kPanelDark);
        // Section frames, cut back around the Focus Blend knob.
        SectionFrame(cr, 22, 52, 252, 242, 240, 205, true);
        SectionFrame(cr, 278, 52, 540, 242, 322, 205, false);
        Title(cr, "COMPRESSOR", 27, 48, 9);
        Title(cr, "EQUALIZER", 283, 48, 9);
        for (const StripPlaces::Dial& d : StripPlaces::kCompDials)
            DialLabels(cr, d);
        for (const StripPlaces::Dial& d : StripPlaces::kEqDials)
            DialLabels(cr, d);
        for (const StripPlaces::Heading& h : StripPlaces::kHeadings)
            Label(cr, h.text, h.box, Align::kCentre, kText, true);
        if (mono)
            Fill(cr, 504, 59, 5, 72, kPanelDark);
    });
}

// The knee switch's position names, upper case, from the parameter's items.
std::string KneeName(int position)
{
    std::string s = KneeTable[position];
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fbcs_artwork <folder>\n");
        return 2;
    }
    gFolder = argv[1];

    Background("fbcs_bak.png", false);
    Background("MONO_fbcs_bak.png", true);
    Image("fbcs_bak_cmp.png", 209, 176, [](cairo_t* cr) { Fill(cr, 0, 0, 209, 176, kPanelDark, 0.85); });
    // Rows 0..79 cover the bands, rows 80..100 Total Gain.
    Image("fbcs_bak_eq.png", 250, 101, [](cairo_t* cr) { Fill(cr, 0, 0, 250, 101, kPanelDark, 0.85); });
    Image("fbcs_bak_met_eq.png", 9, 74, [](cairo_t* cr) { Fill(cr, 0, 0, 9, 74, kPanelDark); });
    for (const char* name : {"fbcs_bak_abt.png", "fbcs_bak_on.png", "fbcs_bak_ave.png"}) {
        const bool about = name[9] == 'a' && name[10] == 'b';
        const bool unavailable = name[9] == 'a' && name[10] == 'v';
        Image(name, 560, 315, [&](cairo_t* cr) {
            if (about) {
                Fill(cr, 0, 0, 560, 315, kPanelDark);
                Title(cr, "Channel Strip", 20, 140, 28);
            } else if (unavailable) {
                Fill(cr, 0, 0, 560, 315, kPanelDark, 0.75);
                Title(cr, "NOT AVAILABLE", 200, 160, 20);
            } else {
                Fill(cr, 198, 214, 164, 92, kBlue, 0.25);  // morph edit background
            }
        });
    }

    // Knobs: 101 frames; 30..330 degrees; columns normal, highlighted, disabled.
    Knob("fbcs_knb.png", 13, 13, 101, 3, 30, 330, 6, 6.5, 6.5);
    Knob("fbcs_knb_cet.png", 13, 13, 101, 3, 30, 330, 6, 6.5, 6.5);
    Knob("fbcs_knb_drv.png", 56, 56, 101, 3, 30, 330, 26, 28, 28);
    Knob("fbcs_knb_gid.png", 107, 107, 101, 1, 30, 330, 50, 53.5, 53.5);
    Knob("fbcs_knb_gid_cet.png", 107, 107, 101, 1, 30, 330, 50, 53.5, 53.5);
    // Morph: 60..300 degrees; third column marks settings that left the spots.
    Knob("fbcs_knb_mrp.png", 164, 92, 101, 3, 60, 300, 38, 82, 40);

    // Knee switch: 3 positions, frame height 13; frames 0..2 normal, 3..5
    // highlighted, 6..8 disabled.
    Image("fbcs_tsw.png", 117, 13 * 9, [](cairo_t* cr) {
        const StripPlaces::Box* at = StripPlaces::kKneePositions;
        const Rgb lit[] = {kBlue, kCyan, kGrey};
        const Rgb litText[] = {kText, kPanelDark, kLight};
        const Rgb unlitText[] = {kLight, kText, kGrey};
        for (int set = 0; set < 3; ++set)
            for (int f = 0; f < 3; ++f) {
                const int y = (set * 3 + f) * 13;
                Fill(cr, 0, y, 117, 13, kPanelDark);
                Fill(cr, at[f].x - at[0].x + 1, y + 1, at[f].w - 2, 11, lit[set]);
                for (int p = 0; p < 3; ++p)
                    Label(cr, KneeName(p).c_str(), {at[p].x - at[0].x, y, at[p].w, 13}, Align::kCentre,
                          p == f ? litText[set] : unlitText[set], p == f);
            }
    });

    Meter("fbcs_lmt_cmp.png", 5, 71, 37);
    Meter("fbcs_lmt_eq.png", 5, 72, 35);

    // Band LEDs: 2 frames, off and on.
    const struct {
        const char* name;
        int w;
    } leds[] = {{"fbcs_led_low.png", 26}, {"fbcs_led_mid.png", 23}, {"fbcs_led_hig.png", 27}};
    for (const auto& led : leds)
        Image(led.name, led.w, 26, [&](cairo_t* cr) {
            Fill(cr, 0, 0, led.w, 13, kPanelDark);
            Fill(cr, 0, 13, led.w, 13, kCyan);
        });

    Switch("fbcs_nsw_cmp.png", 71, 37, 2, "COMP");
    Switch("fbcs_nsw_eq.png", 71, 37, 2, "EQ");

    // Graph backgrounds: columns normal and disabled.
    for (auto g : {std::pair<const char*, int>{"fbcs_bak_glp_cmp.png", 80}, {"fbcs_bak_glp_eq.png", 211}})
        Image(g.first, g.second * 2, 75, [&](cairo_t* cr) {
            Fill(cr, 0, 0, g.second, 75, {0.05, 0.09, 0.11});
            Fill(cr, g.second, 0, g.second, 75, {0.09, 0.09, 0.09});
            for (int c = 0; c < 2; ++c)
                Frame(cr, c * g.second, 0, g.second, 75, kGrey);
        });
    // Markers 11 x 11: frames normal, selected, disabled.
    for (const char* name : {"fbcs_mkr_low.png", "fbcs_mkr_mid.png", "fbcs_mkr_hig.png"})
        Image(name, 11, 33, [](cairo_t* cr) {
            const Rgb c[] = {kBlue, kCyan, kGrey};
            for (int f = 0; f < 3; ++f) {
                Set(cr, c[f]);
                cairo_arc(cr, 5.5, f * 11 + 5.5, 4.5, 0, 2 * M_PI);
                cairo_fill(cr);
            }
        });

    // Spot-data name plate: frames released and pressed.
    Image("fbcs_pdm.png", 217, 42, [](cairo_t* cr) {
        Fill(cr, 0, 0, 217, 21, kPanelDark);
        Frame(cr, 0, 0, 217, 21, kGrey);
        Fill(cr, 0, 21, 217, 21, {0.05, 0.05, 0.06});
        Frame(cr, 0, 21, 217, 21, kCyan);
    });

    Font();

    // Spot-data dialog.
    Image("fbcs_bak_dlg.png", 232, 269, [](cairo_t* cr) {
        Panel(cr, 232, 269, {0.85, 0.86, 0.88});
        Fill(cr, 8, 8, 201, 227, {1, 1, 1});
    });
    Switch("fbcs_nsw_ok.png", 62, 19, 3, "OK");
    Switch("fbcs_nsw_ccl.png", 60, 17, 2, "Cancel");
    Switch("fbcs_nsw_top.png", 15, 14, 2, nullptr);
    Switch("fbcs_nsw_btm.png", 15, 14, 2, nullptr);
    Switch("fbcs_nsw_up.png", 15, 14, 2, nullptr);
    Switch("fbcs_nsw_dwn.png", 15, 14, 2, nullptr);
    Image("fbcs_nsw_fld.png", 9, 16, [](cairo_t* cr) {
        Fill(cr, 0, 1, 9, 7, {0.85, 0.70, 0.30});
        Fill(cr, 0, 9, 9, 7, {0.95, 0.80, 0.40});
    });

    // Font caches back to the system, so leak checks see only our own.
    cairo_debug_reset_static_data();
    FcFini();
    return gFailures == 0 ? 0 : 1;
}
