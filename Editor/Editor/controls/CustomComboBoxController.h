// A combo box whose popup is a ComboBoxListFrame: a fixed-size frame with
// an image scroll bar for lists longer than the frame.
#pragma once

#include "ComboBoxController.h"

#include <QStringList>

class CustomComboBoxController : public ComboBoxController {
    Q_OBJECT
public:
    CustomComboBoxController(QWidget* parent, const QRect& rect, const QPoint& buttonPos,
                             const QString& buttonImage, int itemHeight, int itemSpacing, bool fourFrames);

    // The popup's size, its list and scroll-bar rectangles and the scroll
    // bar's images (up, down, handle top, handle bottom, grip, body).
    void setScrollBar(const QSize& popupSize, const QRect& listRect, const QRect& scrollBarRect, const QString& up,
                      const QString& down, const QString& handleTop, const QString& handleBottom,
                      const QString& handleGrip, const QString& handleBody, bool frameLine);

    void addItem(const QString& text, bool italic = false, const QVariant& value = QVariant()) override;
    void openPopup() override;

signals:
    // The popup is about to open: a list read from elsewhere can be read again.
    void opening();

public:
    QColor scrollBarColor;
    QColor frameLineColor{0xFF5C5C5C};

private:
    QRect listRect_;
    QRect scrollBarRect_;
    QStringList images_;
    int rowPitch_;
    bool frameLine_ = true;
    bool scrollBarConfigured_ = false;
    QRect savedListRect_;
};
