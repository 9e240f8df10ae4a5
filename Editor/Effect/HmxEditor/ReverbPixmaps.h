// The reverb editor's images among each reverb library's resources.
#pragma once

#include "HmxDeviceStorage.h"

// Adjacent string literals join, so "Dial.png" becomes {"Dial.png", ":/Bitmap/SReverb/Dial.png"}.
// The argument must therefore be a literal, not a variable.
#define HMX_REV_PIXMAP(name) {name, ":/Bitmap/SReverb/" name}

// One list serves the three reverb types, so it names the hall, room and plate backgrounds
// together. It is handed to the storage without a count; the null pair marks its end, and new
// entries must go before that pair.
inline const QRP_M7QPixmapInfo kReverbPixmaps[] = {
    HMX_REV_PIXMAP("Font_edit.png"),
    HMX_REV_PIXMAP("Font_para.png"),
    HMX_REV_PIXMAP("ReverbTime.png"),
    HMX_REV_PIXMAP("Diffusion.png"),
    HMX_REV_PIXMAP("InitialDelay.png"),
    HMX_REV_PIXMAP("HPF.png"),
    HMX_REV_PIXMAP("LPF.png"),
    HMX_REV_PIXMAP("RoomSize.png"),
    HMX_REV_PIXMAP("HiRatio.png"),
    HMX_REV_PIXMAP("LowRatio.png"),
    HMX_REV_PIXMAP("Decay.png"),
    HMX_REV_PIXMAP("LowFreq.png"),
    HMX_REV_PIXMAP("ParaBox_open.png"),
    HMX_REV_PIXMAP("ParaBox_close.png"),
    HMX_REV_PIXMAP("ParaBox_move.png"),
    HMX_REV_PIXMAP("Type_open.png"),
    HMX_REV_PIXMAP("Type_close.png"),
    HMX_REV_PIXMAP("Dial.png"),
    HMX_REV_PIXMAP("Zoom_text.png"),
    HMX_REV_PIXMAP("ZoomIn.png"),
    HMX_REV_PIXMAP("ZoomOut.png"),
    HMX_REV_PIXMAP("AutozoomSW.png"),
    HMX_REV_PIXMAP("Slider.png"),
    HMX_REV_PIXMAP("LevelMeter.png"),
    HMX_REV_PIXMAP("Grid.png"),
    HMX_REV_PIXMAP("Back_Hall.png"),
    HMX_REV_PIXMAP("Back_Room.png"),
    HMX_REV_PIXMAP("Back_Plate.png"),
    HMX_REV_PIXMAP("saur_bak_vr.png"),
    {nullptr, nullptr},
};

#undef HMX_REV_PIXMAP
