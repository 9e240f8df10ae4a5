// A text field with a drop-down button that shows the selected entry of a
// list bound to one parameter; a press opens the popup list under it. An
// editable combo box opens the popup from its button only and renames the
// current entry in place when its text is pressed (the page renames what
// the entry stands for; the memory is not written).
#pragma once

#include "SelectorController.h"

#include <QImage>

namespace NS_ZQUtilities {
class CustomLineEdit;
}

class ComboBoxController : public SelectorController {
    Q_OBJECT
public:
    // Text rows of itemHeight (below 1: as high as the font).
    ComboBoxController(QWidget* parent, const QRect& rect, const QPoint& buttonPos, const QString& buttonImage,
                       int itemHeight, int itemSpacing, bool fourFrames);
    // Image rows in a popup of fixed size.
    ComboBoxController(QWidget* parent, const QRect& rect, const QPoint& buttonPos, const QString& buttonImage,
                       const QSize& popupSize, const QPoint& itemOrigin, const QString& itemImage,
                       const QRect& numberRect, const QRect& itemTextRect, int itemSpacing, bool fourFrames);

    void replaceImage(const QImage& image);
    // Moves the control keeping its size and lays it out again.
    void moveTo(int x, int y);

    // Opens the in-place editor on the text; nothing while disabled, not
    // editable, or while one is open.
    virtual void openEditBox();
    // The editor's text renames the current entry; editTextChanged(text).
    void changeText();
    NS_ZQUtilities::CustomLineEdit* editor() const { return editor_; }

    QRect buttonRect() const { return buttonRect_; }
    // The text shown at the last paint.
    const QString& shownText() const { return shownText_; }

    bool editable = false;
    int maxLength = 0;

public slots:
    void slotEditingFinished();

protected:
    void draw(QPainter* painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layout();
    // Where a press opens the popup: the button when editable, else all.
    QRect hitArea() const { return editable ? buttonRect_ : rect(); }

    NS_ZQUtilities::CustomLineEdit* editor_ = nullptr;
    QImage buttonImage_;
    QRect buttonRect_;
    bool fourFrames_;
    QPoint buttonPos_;
    int textMarginX_ = 3;
    int textMarginY_ = 1;
};
