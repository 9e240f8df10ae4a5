// An overlay that covers an area with a colour or an image and an optional
// white text centred on it (the covers of the pages while no device is
// present or while it cannot be used).
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class MaskWidget : public QWidget {
    Q_OBJECT
public:
    MaskWidget(QWidget* parent, const QRect& rect, const QColor& color, const QString& text);
    // Background from the image, sized by it; no text.
    MaskWidget(QWidget* parent, const QPoint& pos, const QString& imagePath, const QString& text);

    // true shows and raises the mask, false hides and lowers it.
    void setMaskEnable(bool enable);
    void replaceImage(const QString& imagePath);
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};
