// A MenuBox that stays in its window or dialog: a press chooses a row at
// once, and an editable list renames a row in place after a double click.
// The owner reads the texts back with itemText.
#pragma once

#include "MenuBox.h"

namespace NS_ZQUtilities {
class CustomLineEdit;
}

class ListBox : public MenuBox {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent);

    QString itemText(int i) const;
    // No repaint.
    void setItemText(int i, const QString& text) const;

    // Opens the editor on row i; nothing while disabled, not editable, or
    // while an editor is open.
    virtual void openEditBox(int i);
    // Row i is pressed: highlighted(i) then selected(i) when it was not
    // the current row.
    virtual void itemPressed(int i);
    // The editor's text replaces the row's; no signal.
    virtual void changeText();
    NS_ZQUtilities::CustomLineEdit* editor() const { return editor_; }

    bool editable = false;
    int maxLength = 16;
    QColor editorBgColor;
    QColor editorTextColor;

public slots:
    void slotEditingFinished();

protected:
    void draw(QPainter* painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    NS_ZQUtilities::CustomLineEdit* editor_ = nullptr;
    int editRow_ = -1;
};
