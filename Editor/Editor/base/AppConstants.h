// Texts and colours the whole application shares.
#pragma once

// The application's version: the identification sent to the device and the
// document's version carry it.
#define MIXDECK_VERSION "1.0.4"

// Title of the main window and of every message box.
inline constexpr char STR_APP_TITLE[] = "mixDeck ZQ640";

// Frame line around the image scroll bars of the list popups.
inline constexpr unsigned int SCROLL_BAR_FRAME_LINE_COLOR = 0xFF5C5C5C;
