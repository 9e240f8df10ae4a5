// What the store and import dialogs share: a frameless modal dialog over
// an image, dragged by its caption strip, deleted when closed, with Escape
// running its close action and Return or Enter its OK action; lists of the
// 20 user slots; and the two signals the tool bar listens to. GUI thread
// only.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>

#include <functional>

class ListBox;
class PushButtonController;
class SceneMemory;
class SetupData;

namespace NS_SceneDialog {
inline constexpr char CLOSE_BUTTON_IMAGE[] = ":/images/zq_btn_close.png";
inline constexpr char OK_BUTTON_IMAGE[] = ":/images/zq_btn_ok.png";
inline constexpr char CANCEL_BUTTON_IMAGE[] = ":/images/zq_btn_cancel.png";
inline constexpr int kListRows = 20;
inline constexpr int kRowPitch = 16;
}  // namespace NS_SceneDialog

class SceneDialog : public QDialog {
    Q_OBJECT
public:
    SceneDialog(QWidget* parent, SetupData* doc, const QSize& size, const QString& background,
                const QRect& caption);

    SceneMemory* sceneMemory() const;
    bool isDragging() const { return dragging_; }

public slots:
    virtual void slotOkButtonClicked() = 0;
    virtual void slotCloseButtonClicked() = 0;

signals:
    // The device was asked to store: the tool bar waits for the end.
    void sendStoreSceneCommand();
    // The user scenes may have changed: the tool bar refreshes its list.
    void sceneStoreCompleted();

protected:
    // A list of 20 empty rows for the user slots in `rect` (corners
    // inclusive), drawn from `rowImage` and numbered from 1. Row
    // `markedRow` draws its text in `marked` (and `markedSelected` while
    // selected).
    ListBox* makeSceneList(const QRect& rect, const QString& rowImage, int markedRow = -1,
                           const QColor& marked = QColor(), const QColor& markedSelected = QColor());
    PushButtonController* makeButton(const QPoint& pos, const QString& image);
    // Selects row `row`, the first when it is not one of the list's.
    static void selectRow(ListBox* list, int row);
    // The slot of the list's selected row; -1 when none is selected.
    static int selectedSlot(const ListBox* list);
    // A key of the dialog's window.
    void addKey(const QKeySequence& keys, const std::function<void()>& action);
    // Escape closes, Return and Enter are OK.
    void addStandardKeys();

    // Escape, Return and Enter act through the keys above only, so that a
    // key the name editor passes on does not act a second time.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    SetupData* doc_;
    // Makes OK act once.
    bool busy_ = false;

private:
    QRect caption_;
    QPoint pressPos_;
    bool dragging_ = false;
};
