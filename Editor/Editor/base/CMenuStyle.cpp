/*
 * Paints menus row by row. drawControl picks out menu rows and menu bar items and passes each to
 * its helper; whatever the class does not handle goes to the base style. A row is built in layers,
 * background first, then highlight, mark or icon, shortcut, label and submenu arrow, so the order
 * of the steps matters. These parts are placed as for left-to-right text, and visualRect then
 * mirrors them for right-to-left menus. The class adds no state of its own, which lets menuStyle()
 * at the end hand one instance to every menu.
 */
#include "CMenuStyle.h"

#include "ZQUtilities.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QRegExp>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace {

// 9 x 9 marks of checkable items.
const char* const radio_check_image[] = {
    "9 9 3 1",   "* c #0394d0", "X c #32F9FA", ". c #000000", "*********", "*.......*", "*.XXXXX.*",
    "*.XXXXX.*", "*.XXXXX.*",   "*.XXXXX.*",   "*.XXXXX.*",   "*.......*", "*********"};
// The first string gives 9 columns, 9 rows, three colours and one character per pixel. The
// unchecked mark has a grey frame and a dim 3 x 3 core, the checked one a blue frame and a bright
// 5 x 5 core.
const char* const radio_image[] = {
    "9 9 3 1",   "* c #727373", "X c #323232", ". c #000000", "*********", "*.......*", "*.......*",
    "*..XXX..*", "*..XXX..*",   "*..XXX..*",   "*.......*",   "*.......*", "*********"};

QStyle* plastiqueOrFusion()
{
    // The factory returns null for a style it does not know, so the result decides which base is
    // used.
    if (QStyle* plastique = QStyleFactory::create("plastique"))
        return plastique;
    return QStyleFactory::create("Fusion");
}

QString withoutAmpersands(QString text) { return text.remove(QLatin1Char('&')); }

}  // namespace

// QProxyStyle takes ownership of the base style passed to it, so nothing here deletes it.
CMenuStyle::CMenuStyle()
    : QProxyStyle(plastiqueOrFusion())
{
}

QString CMenuStyle::shortcutText(const QString& shortcut)
{
    static const QRegExp backspace("Backspace", Qt::CaseSensitive);
    if (!shortcut.contains(backspace))
        return shortcut;
    QString shown = shortcut;
    // "Ctrl+Backspace" becomes "Ctrl+" here and "Ctrl+Del (BS)" after the next line.
    shown.remove(backspace);
    return shown + QStringLiteral("Del (BS)");
}

int CMenuStyle::mnemonicFlag(const QStyleOption* option, const QWidget* widget) const
{
    return styleHint(SH_UnderlineShortcut, option, widget) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
}

void CMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    switch (element) {
    case PE_FrameMenu:
        painter->save();
        painter->setPen(Qt::white);
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom edges one pixel beyond the given size. For a
        // 100 x 50 menu the rectangle is 99 x 49, and the frame fills exactly 100 x 50.
        painter->drawRect(QRect(option->rect.topLeft(), option->rect.size() - QSize(1, 1)));
        painter->restore();
        return;
    case PE_PanelMenuBar:
        // Painting nothing leaves whatever is already behind the menu bar visible.
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

QSize CMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const
{
    // The minimum of 12 applies to the contents; the base style then adds its own margins.
    if (type == CT_MenuBarItem)
        return QProxyStyle::sizeFromContents(type, option, QSize(size.width(), std::max(size.height(), 12)), widget);
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void CMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    // The cast gives null when the option is of another type, and such calls end up in the base
    // style.
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuItem && item) {
        // The helpers change pen and font freely and return early in places; the save and restore
        // around them keep that from reaching the next item.
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing, false);
        drawMenuItem(*item, painter, widget);
        painter->restore();
        return;
    }
    if (element == CE_MenuBarItem && item) {
        painter->save();
        drawMenuBarItem(*item, painter, widget);
        painter->restore();
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void CMenuStyle::drawSeparator(const QStyleOptionMenuItem& item, QPainter* painter) const
{
    const QRect& r = item.rect;
    int free = 0;
    if (!item.text.isEmpty()) {
        painter->setFont(item.font);
        painter->setPen(item.palette.color(item.state & State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                           QPalette::Text));
        painter->drawText(r.adjusted(5, 0, -5, 0), Qt::AlignLeft | Qt::AlignVCenter, item.text);
        // A title 40 pixels wide gives 45: the line then starts 50 pixels from the left edge, 5
        // after the end of the title.
        free = QFontMetrics(item.font).horizontalAdvance(item.text) + 5;
    }
    painter->setPen(QColor(153, 153, 153));
    const int y = r.center().y();
    if (item.direction == Qt::RightToLeft)
        painter->drawLine(r.left() + 5, y, r.right() - 5 - free, y);
    else
        painter->drawLine(r.left() + 5 + free, y, r.right() - 5, y);
}

void CMenuStyle::drawMenuItem(const QStyleOptionMenuItem& item, QPainter* painter, const QWidget* widget) const
{
    const QRect& r = item.rect;
    painter->fillRect(r, rowColor());
    if (item.menuItemType == QStyleOptionMenuItem::Separator) {
        drawSeparator(item, painter);
        return;
    }
    const bool enabled = item.state & State_Enabled;
    const bool active = (item.state & State_Sunken) || (item.state & State_Selected);
    const bool selected = item.state & State_Selected;
    const bool checked = item.checked;
    // QRect's right() and bottom() are the last pixels inside it. In a row spanning x 0 to 99 the
    // highlight covers 1 to 97, leaving a margin of one pixel on the left and two on the right.
    const QRect highlight(QPoint(r.left() + 1, r.top() + 1), QPoint(r.right() - 2, r.bottom() - 1));
    if (active)
        painter->fillRect(highlight, enabled ? highlightColor() : disabledHighlightColor());

    const bool checkable = item.checkType != QStyleOptionMenuItem::NotCheckable;
    if (checkable && item.icon.isNull()) {
        // In a row spanning y 0 to 19 the centre is 9, so the mark covers 5 to 13. An item with an
        // icon gets no mark; its checked state shows in the icon instead.
        const QRect mark = visualRect(item.direction, r, QRect(r.left() + 9, r.center().y() - 4, 9, 9));
        // An enabled item also shows the lit mark while it is pressed, before its checked state
        // changes.
        const bool on = checked || (enabled && (item.state & State_Sunken));
        painter->drawPixmap(mark.topLeft(), QPixmap(on ? radio_check_image : radio_image));
    }

    // The minimum of 20 holds the mark, which ends 18 pixels from the row's left edge, and lines
    // up the labels of rows with and without icons.
    const int column = std::max(item.maxIconWidth, 20);
    if (!item.icon.isNull()) {
        const QIcon::Mode mode = !enabled ? QIcon::Disabled : (selected ? QIcon::Active : QIcon::Normal);
        const int size = pixelMetric(PM_SmallIconSize, &item, widget);
        const QPixmap pixmap = item.icon.pixmap(size, mode, checked ? QIcon::On : QIcon::Off);
        QRect cell = visualRect(item.direction, r, QRect(r.left(), r.top(), column, r.height()));
        // The pixmap's size is in device pixels; dividing by its ratio gives the logical size
        // needed for centring on high-density screens.
        QRect place(QPoint(0, 0), pixmap.size() / pixmap.devicePixelRatio());
        place.moveCenter(cell.center());
        if (checkable && checked)
            place.translate(1, 1);
        painter->drawPixmap(place.topLeft(), pixmap);
    }

    // Disabled wins over active: a disabled row keeps black text even on its grey highlight.
    QColor pen = idleTextColor();
    if (!enabled)
        pen = Qt::black;
    else if (active)
        pen = Qt::white;
    painter->setPen(pen);

    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip |
                      mnemonicFlag(&item, widget);
    // With a row spanning x 0 to 199, a column of 20 and a tabWidth of 50, the label runs from 25
    // to 135 and the shortcut starts at 135.
    const QRect textArea(QPoint(r.left() + column + 5, r.top() + 2),
                         QPoint(r.right() - 14 - item.tabWidth, r.bottom() - 2));
    const QRect textRect = visualRect(item.direction, r, textArea);
    QString text = item.text;
    const int tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        // Built from the unmirrored textArea, because visualRect must be applied just once.
        const QRect shortcutArea(QPoint(textArea.right(), textArea.top()), QPoint(r.right(), r.bottom()));
        painter->setFont(item.font);
        painter->drawText(visualRect(item.direction, r, shortcutArea), flags, shortcutText(text.mid(tab + 1)));
        text = text.left(tab);
    }
    // The weight is changed on a copy after the shortcut is drawn, so only the label of a default
    // item turns bold.
    QFont font = item.font;
    if (item.menuItemType == QStyleOptionMenuItem::DefaultItem)
        font.setWeight(75);
    painter->setFont(font);
    painter->drawText(textRect, flags, withoutAmpersands(text));

    if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
        // A row 20 high gives an arrow of 8 x 8 that starts 16 pixels before the row's right edge.
        const int d = (r.height() - 4) / 2;
        const QRect arrow = visualRect(item.direction, r, QRect(r.right() - 8 - d, r.center().y() - d / 2, d, d));
        // The arrow is drawn from a copy because the base style reads rectangle, state and colours
        // from the option, and the caller's option is const.
        QStyleOptionMenuItem copy = item;
        copy.rect = arrow;
        copy.state = enabled ? State_Enabled : State_None;
        if (selected)
            copy.palette.setColor(QPalette::ButtonText, Qt::white);
        const PrimitiveElement kind =
            QApplication::layoutDirection() == Qt::RightToLeft ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight;
        proxy()->drawPrimitive(kind, &copy, painter, widget);
    }
}

void CMenuStyle::drawMenuBarItem(const QStyleOptionMenuItem& item, QPainter* painter, const QWidget* widget) const
{
    const bool enabled = item.state & State_Enabled;
    if (enabled && (item.state & State_Selected))
        painter->fillRect(item.rect, Qt::black);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip | mnemonicFlag(&item, widget);
    const int size = pixelMetric(PM_SmallIconSize, &item, widget);
    const QPixmap pixmap = item.icon.pixmap(size, enabled ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
    // An icon replaces the text of a menu bar item; the two are not drawn together.
    if (!pixmap.isNull()) {
        drawItemPixmap(painter, item.rect, flags, pixmap);
        return;
    }
    painter->setPen(enabled ? QColor(Qt::white) : QColor(0, 40, 57));
    painter->setFont(item.font);
    painter->drawText(item.rect, flags, withoutAmpersands(item.text));
}

QStyle* NS_ZQUtilities::menuStyle()
{
    // One style for every menu, owned by the application.
    static QPointer<CMenuStyle> style;
    // The pointer turns null when the application deletes the style, so a later application object
    // gets a new one. Without an application the result is null, which callers must check.
    if (!style && QCoreApplication::instance()) {
        style = new CMenuStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}
