// Every image of the application, with the frame size and count that the
// controls' geometry asks for: a control takes its size from its image, so
// these numbers are part of the page layouts.
#include "Art.h"

namespace art {

namespace {

// Builds an on/off button whose frame index is turned into a state by toggleState. lit and glyph
// are captured by value, since the painter runs long after this call has returned. The face stops
// one pixel short of the bottom, leaving the last row of each frame transparent.
Item toggle(const char* name, int w, int h, int frames, const QColor& lit, const Glyph& glyph)
{
    return {name, QSize(w, h), frames, 1, [lit, glyph](QPainter& p, const Frame& f) {
                buttonFace(p, f.rect().adjusted(0, 0, 0, -1), toggleState(f.index), lit, glyph);
            }};
}

// Like toggle, but for buttons that do not stay on: always four frames, mapped by pushState, with
// blue as the lit colour.
Item push(const char* name, int w, int h, const Glyph& glyph)
{
    return {name, QSize(w, h), 4, 1, [glyph](QPainter& p, const Frame& f) {
                buttonFace(p, f.rect().adjusted(0, 0, 0, -1), pushState(f.index), colour::blue, glyph);
            }};
}

// 121 frames, the pointer swept from -150 to 150 degrees.
Item knobStrip(const char* name, int size, const QColor& cap, const QColor& pointer)
{
    // Each frame turns the pointer by 2.5 degrees: frame 0 is at -150, frame 60 upright at 0 and
    // frame 120 at 150. With 121 frames both ends and the exact middle have a frame of their own.
    // The factor 300.0 keeps the sum in floating point.
    return {name, QSize(size, size), 121, 1, [cap, pointer](QPainter& p, const Frame& f) {
                knob(p, f.rect(), -150.0 + 300.0 * f.index / 120.0, cap, pointer);
            }};
}

// For images with a single frame, such as backgrounds and icons; the painter is handed over as it
// is.
Item plain(const char* name, int w, int h, const PaintFn& fn) { return {name, QSize(w, h), 1, 1, fn}; }

// Wraps a plain drawing function from Art.h as the Glyph that toggle and push take.
Glyph fn(void (*draw)(QPainter&, const QRect&, const QColor&)) { return draw; }

}  // namespace

// Builds the whole list afresh on each call. Names must be unique across it, because the generator
// stops at the first one it meets twice.
std::vector<Item> catalog()
{
    std::vector<Item> items;
    auto add = [&items](Item i) { items.push_back(std::move(i)); };

    // Channel strips: mute and solo flip on press; the rest are toggles.
    add(toggle("zq_btn_mute.png", 21, 20, 3, colour::red, textGlyph("M", 11)));
    add(toggle("zq_btn_solo.png", 21, 20, 3, colour::yellow, textGlyph("S", 11)));
    add(toggle("zq_btn_hpf.png", 21, 20, 3, colour::blue, textGlyph("HPF", 7)));
    // The letter Ø is given by its code point, so it does not depend on the encoding of the source
    // file.
    add(toggle("zq_btn_phase.png", 21, 20, 3, colour::blue, textGlyph(QString(QChar(0x00D8)), 11)));
    add(toggle("zq_btn_link.png", 24, 12, 3, colour::blue, fn(chainGlyph)));
    add(toggle("zq_btn_on.png", 20, 20, 3, colour::green, fn(powerGlyph)));
    // Has four frames where the other strip buttons have three, so its image is 80 pixels high
    // instead of 60.
    add(toggle("zq_btn_e.png", 20, 20, 4, colour::blue, textGlyph("E", 11)));
    add(toggle("zq_btn_send.png", 20, 20, 3, colour::green, textGlyph("FX", 8)));
    add(toggle("zq_btn_hp.png", 21, 20, 3, colour::blue, fn(headphoneGlyph)));
    add(knobStrip("zq_knob_wh.png", 28, QColor(0xd8, 0xd8, 0xd8), colour::well));
    add(knobStrip("zq_knob_s_wh.png", 25, QColor(0xd8, 0xd8, 0xd8), colour::well));
    add(knobStrip("zq_knob_bk.png", 28, QColor(0x3a, 0x3d, 0x42), colour::labelBright));
    add(plain("zq_fdr_silver.png", 16, 28, [](QPainter& p, const Frame& f) {
        faderCap(p, f.rect(), QColor(0xb8, 0xbb, 0xbf), colour::well);
    }));
    add(plain("zq_fdr_red.png", 16, 28, [](QPainter& p, const Frame& f) {
        faderCap(p, f.rect(), QColor(0xc0, 0x35, 0x25), colour::labelBright);
    }));
    // Meters: 37 segments (36 rows and a 5-row over mark) and 53 segments
    // (52 rows and a 6-row over mark), one row lit every other row.
    add(plain("zq_640_meter_led_s_on.png", 10, 78, [](QPainter& p, const Frame& f) {
        // The height follows from the segments: 36 rows at every other pixel take 72, the over
        // mark 5 and one row is left, 78 in all. A changed segment count needs a changed image
        // height.
        meterLeds(p, f.rect(), 36, 5);
    }));
    add(plain("zq_640_meter_led_l_on.png", 12, 111, [](QPainter& p, const Frame& f) {
        // The same sum as for the small meter: 52 times 2, plus 6, plus 1 makes 111.
        meterLeds(p, f.rect(), 52, 6);
    }));
    add(plain("zq_icon_analog.png", 22, 30, [](QPainter& p, const Frame& f) { inputIcon(p, f, 0); }));
    add(plain("zq_icon_line.png", 22, 30, [](QPainter& p, const Frame& f) { inputIcon(p, f, 1); }));
    add(plain("zq_icon_adat.png", 22, 30, [](QPainter& p, const Frame& f) { inputIcon(p, f, 2); }));
    add(plain("zq_back_48v.png", 15, 21, phantomBackground));
    add(plain("zq_led_48v_on.png", 9, 9, phantomLed));
    add(plain("zq_back_640_ch.png", 100, 497, channelPairBackground));
    add(plain("zq_back_gap.png", 3, 484, stripGap));
    add(plain("zq_back_effect.png", 43, 50, effectModuleBackground));

    // Channel-name bars, 51 pixels a strip; kinds 3 and 7 share the fourth.
    const int strips[] = {24, 18, 18, 12, 16, 14, 14};
    // The file number is the kind plus one, so kind 0 draws zq_ch_name_bar_1.png. The width is 51
    // pixels a strip less 2: 24 strips give 1222, 16 give 814 and 12 give 610.
    for (int kind = 0; kind < 7; ++kind) {
        const QString name = QString("zq_ch_name_bar_%1.png").arg(kind + 1);
        items.push_back({name, QSize(strips[kind] * 51 - 2, 15), 1, 1,
                         [kind](QPainter& p, const Frame& f) { channelNameBar(p, f, kind); }});
    }
    // Meter bridge backgrounds by layout kind (kind 7 shares s_1 with 3).
    const char* bridges[] = {"zq_back_640_meter_l_1.png", "zq_back_640_meter_l_2.png",
                             "zq_back_640_meter_l_3.png", "zq_back_640_meter_s_1.png",
                             "zq_back_640_meter_l_4.png", "zq_back_640_meter_m_1.png",
                             "zq_back_640_meter_m_2.png"};
    // Indexed by layout kind, not by the number in the name: kind 3 draws s_1 and kind 4 draws
    // l_4. All are 814 by 161 whatever their letter. kind is captured by value because the
    // painters run after the loop has ended.
    for (int kind = 0; kind < 7; ++kind)
        items.push_back({bridges[kind], QSize(814, 161), 1, 1,
                         [kind](QPainter& p, const Frame& f) { meterBridgeBackground(p, f, kind); }});

    // Strip scrolling: the handle shows 16 of 24 (or 18) strips of the
    // 782-pixel groove between the 16-pixel buttons.
    add(plain("zq_640_back_scroll.png", 814, 24, stripScrollBackground));
    // The groove is 814 less two buttons of 16, so 782; 16 of 24 strips is two thirds of it, 521
    // pixels.
    add(plain("zq_640_scroll.png", 521, 16, [](QPainter& p, const Frame& f) { scrollHandle(p, f, colour::panelLight); }));
    // For 18 strips the handle is 782 * 16 / 18, which is 695 pixels.
    add(plain("zq_640_scroll_l.png", 695, 16, [](QPainter& p, const Frame& f) { scrollHandle(p, f, colour::panelLight); }));
    // Two frames only, normal and pressed. The face fills the whole frame, without the free bottom
    // row that toggle and push leave.
    add({"zq_btn_ch_select_l.png", QSize(16, 16), 2, 1, [](QPainter& p, const Frame& f) {
             buttonFace(p, f.rect(), f.index ? ButtonState::Pressed : ButtonState::Off, colour::blue,
                        [](QPainter& q, const QRect& r, const QColor& c) { arrowGlyph(q, r, c, true); });
         }});
    add({"zq_btn_ch_select_r.png", QSize(16, 16), 2, 1, [](QPainter& p, const Frame& f) {
             buttonFace(p, f.rect(), f.index ? ButtonState::Pressed : ButtonState::Off, colour::blue,
                        [](QPainter& q, const QRect& r, const QColor& c) { arrowGlyph(q, r, c, false); });
         }});
    // The meter view's select bar: 16 meters of 33 pixels.
    add(plain("zq_serectbar_640_meter.png", 528, 13, [](QPainter& p, const Frame& f) {
        scrollHandle(p, f, colour::blue.darker(150));
    }));

    // The two master backgrounds share the width of 169 and the painter; the last argument picks
    // the meter view, whose image is 387 high instead of 538.
    add(plain("zq_back_640_daw_master.png", 169, 538, [](QPainter& p, const Frame& f) {
        dawMasterBackground(p, f, false);
    }));
    add(plain("zq_back_640_daw_master_meter.png", 169, 387, [](QPainter& p, const Frame& f) {
        dawMasterBackground(p, f, true);
    }));
    add({"zq_output_tab.png", QSize(49, 34), 4, 1, outputTab});

    // Tool bar, one background per window width (16+, 14 and 12 strips).
    add(plain("zq_back_640_top_l.png", 991, 27, toolBarBackground));
    // Each step down is 102 pixels, two strips of 51: 991, 889, 787.
    add(plain("zq_back_640_top_m.png", 889, 27, toolBarBackground));
    add(plain("zq_back_640_top_s.png", 787, 27, toolBarBackground));
    add(push("zq_btn_close.png", 18, 20, fn(closeGlyph)));
    add(push("zq_btn_minimum.png", 18, 20, fn(minimiseGlyph)));
    add(push("zq_btn_file.png", 19, 20, fn(menuGlyph)));
    add(push("zq_btn_store.png", 40, 20, textGlyph("STORE", 8)));
    add(push("zq_btn_question.png", 20, 20, textGlyph("?", 12)));
    add(push("zq_btn_pulldown.png", 20, 20, fn(downArrowGlyph)));
    add(toggle("zq_btn_top_mix.png", 33, 16, 4, colour::blue, textGlyph("MIX", 8)));
    add(toggle("zq_btn_meter.png", 33, 16, 4, colour::blue, textGlyph("METER", 7)));
    add(toggle("zq_btn_setting.png", 33, 16, 4, colour::blue, textGlyph("SETUP", 7)));
    add(toggle("zq_btn_info.png", 33, 16, 4, colour::blue, textGlyph("INFO", 8)));
    add(plain("zq_back_pulldown.png", 187, 355, pulldownBackground));
    add({"zvm_bak_textbox_pulldown.png", QSize(175, 15), 2, 1, pulldownRow});

    add(plain("zq_640_back_about.png", 991, 537, aboutBackground));
    add(toggle("zq_btn_check_update.png", 144, 20, 4, colour::blue, textGlyph("CHECK FOR UPDATES", 8)));
    add(plain("zq640_icon_128.png", 128, 128, applicationIcon));
    add(plain("arrow_mac.png", 12, 19, arrowCursor));

    // Effect windows: the tool bar's two ends and its middle (stretched to
    // the editor's width), the window icons, and the preset list's scroll
    // bar, 13 pixels wide: arrows normal over pressed, handle caps, grip
    // and body.
    const auto toolbarEnd = [](QPainter& p, const Frame& f) {
        p.fillRect(f.rect(), colour::panelLight);
        p.setPen(colour::edge);
        // Drawn on the last row, y = 26 at a height of 27. The three pieces put it on the same
        // row, so they join into one unbroken edge however far the middle is stretched.
        p.drawLine(0, f.size.height() - 1, f.size.width() - 1, f.size.height() - 1);
    };
    add(plain("fx_toolbar_l.png", 5, 27, toolbarEnd));
    add(plain("fx_toolbar_c.png", 8, 27, toolbarEnd));
    add(plain("fx_toolbar_r.png", 5, 27, toolbarEnd));
    add(plain("ch_fx_icon0.png", 32, 32, [](QPainter& p, const Frame& f) {
        panel(p, QRectF(f.rect()).adjusted(1, 1, -1, -1), colour::panel, 5.0);
        text(p, f.rect(), "CH", 12, colour::blue, Qt::AlignCenter, true);
    }));
    add(plain("aurel_icon.png", 32, 32, [](QPainter& p, const Frame& f) {
        panel(p, QRectF(f.rect()).adjusted(1, 1, -1, -1), colour::panel, 5.0);
        text(p, f.rect(), "REV", 10, colour::green, Qt::AlignCenter, true);
    }));
    // Makes the painter for one direction; up is captured by value, as the returned painter
    // outlives this call.
    const auto scrollArrow = [](bool up) {
        return [up](QPainter& p, const Frame& f) {
            // Filled before any turning, so only the arrow is rotated. Frame 1 is the pressed
            // look.
            p.fillRect(f.rect(), f.index ? colour::blue.darker(130) : colour::panel);
            p.save();
            if (up) {
                // Moving to the far corner and then turning by 180 degrees sends a point (x, y) to
                // (width - x, height - y), so the down arrow points up yet stays inside the frame.
                // In the 13-pixel image (6, 9) lands on (7, 4). Without the move it would be
                // turned out of the frame and clipped away.
                p.translate(f.size.width(), f.size.height());
                p.rotate(180);
            }
            downArrowGlyph(p, f.rect(), colour::label);
            p.restore();
        };
    };
    add({"zvm_nsw_scr_up_1.png", QSize(13, 13), 2, 1, scrollArrow(true)});
    add({"zvm_nsw_scr_dow_1.png", QSize(13, 13), 2, 1, scrollArrow(false)});
    const auto handle = [](QPainter& p, const Frame& f) { p.fillRect(f.rect(), colour::panelLight); };
    add(plain("zvm_skb_up.png", 13, 4, handle));
    add(plain("zvm_skb_dow.png", 13, 4, handle));
    add(plain("zvm_skb_mid.png", 13, 7, [](QPainter& p, const Frame& f) {
        p.fillRect(f.rect(), colour::panelLight);
        p.setPen(colour::edge);
        // At a height of 7 this draws rows 1, 3 and 5, from column 3 to column 9, which leaves
        // three pixels free on either side.
        for (int y = 1; y < f.size.height(); y += 2)
            p.drawLine(3, y, f.size.width() - 4, y);
    }));
    add(plain("zvm_skb_gap.png", 13, 1, handle));
    // Works on the same list, so names used there must not repeat any of those above.
    sceneAndSetupArt(items);
    return items;
}

}  // namespace art
