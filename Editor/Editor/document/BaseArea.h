// The base of every region of the main window (tool area, mixer, meter,
// scroll-bar and DAW/master areas, the about and setup pages): it holds the
// document and lets the user drag the frameless main window by any free
// spot of the region with the left button.
#pragma once

#include <QPoint>
#include <QWidget>

class SetupData;

class BaseArea : public QWidget {
public:
    BaseArea(QWidget* parent, SetupData* doc);

    virtual void setDoc(SetupData* doc) { doc_ = doc; }
    SetupData* doc() const { return doc_; }
    bool isDragging() const { return dragging_; }

protected:
    // Subclasses that handle a press themselves call these to keep the
    // window draggable.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    SetupData* doc_;

private:
    QWidget* mainWindow() const;

    // Where the drag was grabbed, in main-window coordinates.
    QPoint pressPoint_;
    bool dragging_ = false;
};
