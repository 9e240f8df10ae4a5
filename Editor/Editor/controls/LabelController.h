// A label bound to a parameter's text, or showing fixed text or an image,
// optionally renamed in place. An image taller than the label holds two
// states stacked: the lower one shown while enabled, the upper one while
// disabled.
#pragma once

#include "AbstractController.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

namespace NS_ZQUtilities {
class CustomLineEdit;
}

class LabelController : public AbstractController {
    Q_OBJECT
public:
    // Uses the caller's image (not copied); height is half the image's with
    // twoState. Without an image, an empty rectangle at pos.
    LabelController(QWidget* parent, const QPoint& pos, const QImage* image, bool twoState);
    // Loads its own image from the path; no focus widget.
    LabelController(QWidget* parent, const QPoint& pos, const QString& imagePath, bool twoState);
    LabelController(QWidget* parent, const QRect& rect);

    void replaceImage(const QImage& image);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    int value() const { return value_; }

    // Opens the in-place editor; false when the label is not editable.
    bool openEditBox();
    // Takes the editor's text (nothing is written to the memory; the owner
    // reads it) and gives the focus back.
    void changeText();
    NS_ZQUtilities::CustomLineEdit* editor() const { return edit_; }

    int alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor backgroundColor;
    QColor textColor;
    QColor disabledTextColor;
    QColor disabledBackgroundColor;
    bool editable = false;
    int maxLength = 16;

public slots:
    void slotEditingFinished();

protected:
    void draw(QPainter* painter) override;
    void notify(ParamChangeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QWidget* focusWidget_;
    QString text_;
    int value_ = 0;
    QImage ownImage_;
    const QImage* image_ = nullptr;
    NS_ZQUtilities::CustomLineEdit* edit_ = nullptr;
};
