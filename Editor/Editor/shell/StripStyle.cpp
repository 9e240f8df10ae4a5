/*
 * Writes a shared look (palette brush, colours, alignment, font) into widgets that the caller owns
 * and keeps no state. Fields and popups both take their font from font(), so a change there
 * reaches both.
 */
#include "StripStyle.h"

#include "AppFonts.h"
#include "PopupMenuBoxController2.h"
#include "TextSliderController.h"
#include "ZQUtilities.h"

#include <QPixmap>
#include <QWidget>

void NS_StripStyle::setBackground(QWidget* widget, const QString& path)
{
    // Returning before the palette is touched leaves the widget's earlier background as it was.
    if (path.isEmpty())
        return;
    QPalette pal = widget->palette();
    pal.setBrush(QPalette::Window, QPixmap(path));
    widget->setPalette(pal);
    // A child widget does not paint its Window brush by default, so without this the pixmap set
    // above would stay invisible.
    widget->setAutoFillBackground(true);
}

QFont NS_StripStyle::font(QWidget* widget)
{
    return NS_ZQUtilities::createXjFont(widget, NS_AppFonts::KORVANE_EBM8_REG, 8);
}

void NS_StripStyle::styleField(TextSliderController* field, const QColor& background, int min, int max)
{
    field->backgroundColor = background;
    field->textColor = Qt::white;
    field->alignment = Qt::AlignCenter;
    field->setFallbackRange(min, max);
    field->setFont(font(field));
}

void NS_StripStyle::stylePopup(PopupMenuBoxController2* menu)
{
    menu->bgColor = QColor::fromRgba(POPUP_BGND_COLOR);
    menu->textColor = QColor::fromRgba(POPUP_TEXT_COLOR);
    menu->itemBgColor = QColor::fromRgba(POPUP_ITEM_BGND_COLOR);
    menu->itemHighlightBgColor = QColor::fromRgba(POPUP_ITEM_BGND_HIGHTLIGHT_COLOR);
    menu->itemTextColor = QColor::fromRgba(POPUP_ITEM_TEXT_COLOR);
    menu->itemHighlightTextColor = QColor::fromRgba(POPUP_ITEM_TEXT_HIGHTLIGHT_COLOR);
    menu->popupBgColor = QColor::fromRgba(POPUP_ITEM_FRAME_BGND_COLOR);
    menu->alignment = Qt::AlignCenter;
    menu->popupOffset = QPoint(0, 1);
    menu->setFont(font(menu));
}
