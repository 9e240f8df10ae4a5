// What the parameter-bound selectors share (ComboBoxController,
// PopupMenuBoxController2): a list of entries bound to one parameter whose
// value is the index of the selected entry, and a popup MenuBox to choose
// from. Choosing writes the index; a change the memory reports selects the
// entry and writes nothing.
#pragma once

#include "AbstractController.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

class MenuBox;

class SelectorController : public AbstractController {
    Q_OBJECT
public:
    // One entry: its row in popup coordinates and the caller's data (not
    // sent anywhere).
    struct ItemData {
        QString text;
        QRect rect;
        QRect numberRect;  // null: no number
        QRect textRect;
        bool italic = false;
        QVariant value;
    };

    SelectorController(QWidget* parent, const QRect& rect);
    ~SelectorController() override;

    // Appends an entry and lays out its popup row.
    virtual void addItem(const QString& text, bool italic = false, const QVariant& value = QVariant());
    // No entries, nothing selected.
    void clearItem();
    // Empty, or invalid, for an index outside the list.
    QString itemText(int index) const;
    QVariant itemVal(int index) const;
    // Replaces an entry's text when the index is in the list; no repaint.
    void setItemText(int index, const QString& text);
    // Row and text insets; they apply to entries added afterwards.
    void setItemMargins(int x, int y);
    void setItemTextMargins(int x, int y);
    int count() const { return items_.size(); }
    // The selected entry, -1 for none.
    int currentIndex() const { return current_; }
    const ItemData* item(int index) const { return index >= 0 && index < items_.size() ? items_[index] : nullptr; }

    // Selects an entry (-1: none); with write set, sends its index. Nothing
    // when it is already selected or outside -1..count - 1.
    void setValue(int index, bool write);

    // Opens the popup list under the control.
    virtual void openPopup();
    // Moves a popup window so that it lies on its screen's available area.
    virtual void adjustPositionToRect(QWidget* w);

    // The list of the open popup; null when closed.
    MenuBox* popup() const { return popup_; }
    bool popupIsOpen() const { return popupOpen_; }

    // Look and layout, assigned by the pages; an invalid colour is not used.
    QPixmap popupBackground;  // tiled behind the popup when not null
    QRect textRect;
    QSize popupSize{-1, -1};  // fixed popup size when valid and not null
    QPoint popupOffset;       // from the control's bottom-left corner
    int alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor bgColor;
    QColor textColor;
    QColor disabledTextColor;
    QColor itemBgColor;
    QColor disabledBgColor;
    QColor itemHighlightBgColor;
    QColor itemTextColor;
    QColor itemHighlightTextColor;
    QColor popupBgColor;
    QPoint itemOrigin;          // image rows: the first row's top-left
    QString itemImage;          // image rows: two frames, normal over highlighted
    QRect numberRect;           // image rows: the first row's number
    QRect itemTextRectTemplate; // image rows: the first row's text
    int itemSpacing = 0;
    int itemImageWidth = -1;
    int itemImageRowHeight = -1;
    int itemHeight = 0;  // text rows: below 1 the font decides
    int numberOffset = 0;
    QColor pressedTextColor;
    bool autoWidth = true;  // widen the rows to the widest text

signals:
    void selected(int index);
    void editTextChanged(QString text);

public slots:
    // For a caller's button: opens the popup unless one is open.
    void slotOpenPopup();

protected slots:
    // An entry was chosen in the popup: selected and written, and
    // selected(index) emitted even when it did not change.
    void slotItemSelected(int index);
    void slotDestroyMenuBox();

protected:
    void notify(ParamChangeEvent* event) override;

    // Fills the control's background and draws `text` in textRect.
    void drawFace(QPainter* painter, const QString& text, bool italic) const;
    // The two halves of drawFace, for controls that draw between them.
    void drawBackground(QPainter* painter) const;
    void drawLabel(QPainter* painter, const QString& text, bool italic) const;
    // The popup may open now.
    virtual bool popupAllowed() const;
    // Alignment of the popup's rows.
    virtual int popupAlignment() const { return alignment; }
    // The popup list's colours, font, row image and alignment.
    void styleList(MenuBox* list) const;
    // A popup row of an entry, its rectangles given.
    static void addRow(MenuBox* list, const ItemData& entry, const QRect& rect, const QRect& textRect);
    // How far the rows grow to the right for the widest text.
    int textWiden(int rowTextWidth) const;
    // Connects the popup list and selects the current entry in it.
    void attachPopup(MenuBox* list);
    // Sets popupOpen, repaints and opens the popup unless one is open.
    void pressOpen();
    // Clears popupOpen; repaints when it was set or `inside`.
    void releaseOpen(bool inside);

    QList<ItemData*> items_;
    int current_ = -1;
    QString shownText_;
    int widestText_ = 0;
    int itemMarginX_ = 1;
    int itemMarginY_ = 1;
    int itemTextMarginX_ = 3;
    int itemTextMarginY_ = 1;

private:
    MenuBox* popup_ = nullptr;
    bool popupOpen_ = false;
};
