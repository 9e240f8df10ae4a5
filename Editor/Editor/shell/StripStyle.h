// The look the strips and units share: their font, their number fields
// and the colours of their popup selectors.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class PopupMenuBoxController2;
class TextSliderController;
class QWidget;

namespace NS_StripStyle {

// Popup colours of the strip and unit selectors (ARGB).
inline constexpr unsigned int POPUP_BGND_COLOR = 0xFF000000;
inline constexpr unsigned int POPUP_TEXT_COLOR = 0xFFFFFFFF;
inline constexpr unsigned int POPUP_ITEM_BGND_COLOR = 0xFF000000;
inline constexpr unsigned int POPUP_ITEM_BGND_HIGHTLIGHT_COLOR = 0xFF109BBE;
inline constexpr unsigned int POPUP_ITEM_TEXT_COLOR = 0xFFFFFFFF;
inline constexpr unsigned int POPUP_ITEM_TEXT_HIGHTLIGHT_COLOR = 0xFFFFFFFF;
inline constexpr unsigned int POPUP_ITEM_FRAME_BGND_COLOR = 0xFFCCCCCC;

// Fills the widget's background with the image at `path` (nothing for an
// empty path).
void setBackground(QWidget* widget, const QString& path);

// The application's "Korvane EBM8 Regular" at 8 points, made for `widget`.
QFont font(QWidget* widget);

// A number field: the background, white centred text in the strip font,
// and the range used while no memory is bound.
void styleField(TextSliderController* field, const QColor& background, int min, int max);

// A selector with the popup colours above, centred text and the strip font.
void stylePopup(PopupMenuBoxController2* menu);

}  // namespace NS_StripStyle
