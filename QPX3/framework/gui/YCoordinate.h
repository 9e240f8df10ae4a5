// The layout record of one editor control: an editor builds its controls
// from a table of these (YGuiEditor::CreateCoordinates). Rectangles are
// given as x, y, width and height; the mouse and text rectangles are
// relative to the control and apply only when their width and height are
// both non-zero.
#pragma once

#include <cstdint>

// Which control a record makes.
enum : long {
    kQRP_Coordinate_Background = 0,
    kQRP_Coordinate_BitmapDisplay = 1,
    kQRP_Coordinate_AnimDisplay = 2,
    kQRP_Coordinate_PushButton = 3,
    kQRP_Coordinate_AnimPushButton = 4,
    kQRP_Coordinate_AnimOnOffButton = 5,
    kQRP_Coordinate_AnimDial = 6,
    kQRP_Coordinate_AnimRotarySwitch = 7,
    kQRP_Coordinate_KnobSlider = 8,
    kQRP_Coordinate_AnimSlider = 9,
    kQRP_Coordinate_AnimSlideSwitch = 10,
    kQRP_Coordinate_AnimToggleSwitch = 11,
    kQRP_Coordinate_AnimRadioButton = 12,
    kQRP_Coordinate_FontTextEdit = 13,
    kQRP_Coordinate_DrawTextEdit = 14,
    kQRP_Coordinate_AnimMatrixMenu = 15,
    kQRP_Coordinate_DrawMatrixMenu = 16,
    kQRP_Coordinate_CustomControl = 17,
    kQRP_Coordinate_NumKinds = 18,
};

// How the editor adds the control; any other value is an ordinary control.
enum : long {
    kQRP_CoordinateRole_Meter = 1,
    kQRP_CoordinateRole_HoverText = 2,  // hover editors only
};

// A colour of the record; applied only when `use` is non-zero.
struct QRP_CoordinateColor {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t use;
};

struct QRP_Coordinate {
    long kind;
    long tag;
    long role;
    long x, y, width, height;
    long mouseX, mouseY, mouseWidth, mouseHeight;
    const char* frontBitmap;  // resource name, or null
    long frontOffsetX, frontOffsetY;
    long frameCount;  // frames of a strip; also picks button behaviour
    const char* backBitmap;  // resource name, or null
    long backOffsetX, backOffsetY;
    long reserved1;
    QRP_CoordinateColor textColor;
    QRP_CoordinateColor backColor;
    long dialMinDegree, dialMaxDegree;
    long dialOriginX, dialOriginY;
    long dialDirection;  // 0 or other
    long sliderKnobWidth, sliderKnobHeight;
    long sliderDirection;  // 0, 1, 2 or other
    long toggleBorder1, toggleBorder2;
    long toggleDirection;  // as the slider's
    long radioValue;  // the item a radio button stands for
    long reserved2;
    long glyphWidth;  // cell of an ASCII font bitmap
    long fontHeight;  // cell height; also picks the text size
    long textX, textY, textWidth, textHeight;
    long textAlignment;  // 0 left, 1 centre, else right
    long textEditMode;  // 1, 2, 3 or other
};
