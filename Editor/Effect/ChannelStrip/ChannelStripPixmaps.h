// The channel-strip editor's images among the library's resources.
#pragma once

#include "HmxEditor/HmxDeviceStorage.h"

// Adjacent string literals are joined at compile time, so the argument must be a literal:
// "fbcs_fon.png" gives the pair "fbcs_fon.png" and ":/Bitmap/HMX_ChannelStrip/fbcs_fon.png", the
// second being a Qt resource path.
#define HMX_CS_PIXMAP(name) {name, ":/Bitmap/HMX_ChannelStrip/" name}

// Pairs the name the editor asks for with the resource that holds the image. The null pair closes
// the table, so new images go above it. ChannelStripLibGui compares bitmap names with
// "fbcs_bak.png" and "MONO_fbcs_bak.png" as text; renaming either here means renaming it there
// too.
inline const QRP_M7QPixmapInfo kChannelStripPixmaps[] = {
    HMX_CS_PIXMAP("fbcs_fon.png"),
    HMX_CS_PIXMAP("fbcs_knb.png"),
    HMX_CS_PIXMAP("fbcs_knb_drv.png"),
    HMX_CS_PIXMAP("fbcs_knb_mrp.png"),
    HMX_CS_PIXMAP("fbcs_knb_gid.png"),
    HMX_CS_PIXMAP("fbcs_knb_cet.png"),
    HMX_CS_PIXMAP("fbcs_knb_gid_cet.png"),
    HMX_CS_PIXMAP("fbcs_tsw.png"),
    HMX_CS_PIXMAP("fbcs_nsw_cmp.png"),
    HMX_CS_PIXMAP("fbcs_nsw_eq.png"),
    HMX_CS_PIXMAP("fbcs_led_low.png"),
    HMX_CS_PIXMAP("fbcs_led_mid.png"),
    HMX_CS_PIXMAP("fbcs_led_hig.png"),
    HMX_CS_PIXMAP("fbcs_lmt_cmp.png"),
    HMX_CS_PIXMAP("fbcs_lmt_eq.png"),
    HMX_CS_PIXMAP("fbcs_bak_glp_cmp.png"),
    HMX_CS_PIXMAP("fbcs_bak_glp_eq.png"),
    HMX_CS_PIXMAP("fbcs_mkr_low.png"),
    HMX_CS_PIXMAP("fbcs_mkr_mid.png"),
    HMX_CS_PIXMAP("fbcs_mkr_hig.png"),
    HMX_CS_PIXMAP("fbcs_pdm.png"),
    HMX_CS_PIXMAP("fbcs_bak_dlg.png"),
    HMX_CS_PIXMAP("fbcs_nsw_ok.png"),
    HMX_CS_PIXMAP("fbcs_nsw_ccl.png"),
    HMX_CS_PIXMAP("fbcs_nsw_top.png"),
    HMX_CS_PIXMAP("fbcs_nsw_btm.png"),
    HMX_CS_PIXMAP("fbcs_nsw_up.png"),
    HMX_CS_PIXMAP("fbcs_nsw_dwn.png"),
    HMX_CS_PIXMAP("fbcs_nsw_fld.png"),
    HMX_CS_PIXMAP("fbcs_bak_cmp.png"),
    HMX_CS_PIXMAP("fbcs_bak_eq.png"),
    HMX_CS_PIXMAP("fbcs_bak_met_eq.png"),
    HMX_CS_PIXMAP("fbcs_bak_abt.png"),
    HMX_CS_PIXMAP("fbcs_bak.png"),
    HMX_CS_PIXMAP("MONO_fbcs_bak.png"),
    HMX_CS_PIXMAP("fbcs_bak_on.png"),
    HMX_CS_PIXMAP("fbcs_bak_ave.png"),
    {nullptr, nullptr},
};

#undef HMX_CS_PIXMAP
