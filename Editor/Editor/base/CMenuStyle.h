// The style of the application's context menus: dark rows, a blue
// highlight, its own check marks, and the shortcut "Backspace" written
// "Del (BS)". Built over the Plastique style, or Fusion where that style
// is not installed.
#pragma once

#include <QProxyStyle>

class CMenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    CMenuStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;

    // The shortcut as shown: every "Backspace" taken out and "Del (BS)"
    // put in its place once; any other shortcut unchanged.
    static QString shortcutText(const QString& shortcut);

    // Colours of the menu rows.
    static QColor rowColor() { return QColor(51, 51, 51); }
    static QColor highlightColor() { return QColor(3, 148, 208); }
    static QColor disabledHighlightColor() { return QColor(102, 102, 102); }
    static QColor idleTextColor() { return QColor(153, 153, 153); }

private:
    void drawMenuItem(const class QStyleOptionMenuItem& item, QPainter* painter, const QWidget* widget) const;
    void drawSeparator(const QStyleOptionMenuItem& item, QPainter* painter) const;
    void drawMenuBarItem(const QStyleOptionMenuItem& item, QPainter* painter, const QWidget* widget) const;
    int mnemonicFlag(const QStyleOption* option, const QWidget* widget) const;
};
