// The import dialog: the 20 scenes of a scene file (left) beside the 20
// user scenes (right). Each import copies the selected file scene onto the
// selected user slot as a pending copy; OK puts them all in place, any
// other way out changes nothing.
#pragma once

#include "SceneDialog.h"

#include <QPointer>

namespace NS_ImportSceneDlg {
inline const QRect CaptionRect(QPoint(0, 0), QPoint(459, 31));
inline const QRect LISTBOX_LEFT_RECT(QPoint(28, 64), QPoint(216, 382));
inline const QRect LISTBOX_RIGHT_RECT(QPoint(245, 64), QPoint(433, 382));
inline constexpr char BACKGROUND_IMAGE[] = ":/images/zq_back_import.png";
inline constexpr char IMPORT_BUTTON_IMAGE[] = ":/images/zq_btn_import.png";
inline constexpr char FILE_BUTTON_IMAGE[] = ":/images/zq_btn_folder.png";
inline constexpr char LISTBOX_LEFT_ITEM_IMAGE[] = ":/images/zq_back_textbox.png";
inline constexpr char LISTBOX_RIGHT_ITEM_IMAGE[] = ":/images/zq_back_textbox.png";
}  // namespace NS_ImportSceneDlg

// [main thread] all methods.
class ImportSceneDlg : public SceneDialog {
    Q_OBJECT
public:
    // Text colours of the current scene in the right list.
    static constexpr unsigned int CURRENT_SCENE_TEXT_COLOR = 0xFF008000;
    static constexpr unsigned int CURRENT_SCENE_TEXT_HIGLIGHT_COLOR = 0xFF00FF00;

    ImportSceneDlg(QWidget* parent, SetupData* doc);
    // Drops the pending copies and the file's scenes, confirmed or not.
    ~ImportSceneDlg() override;

    ListBox* leftList() const { return left_; }
    ListBox* rightList() const { return right_; }
    PushButtonController* okButton() const { return ok_; }
    PushButtonController* cancelButton() const { return cancel_; }
    PushButtonController* closeButton() const { return close_; }
    PushButtonController* importButton() const { return import_; }
    PushButtonController* fileButton() const { return file_; }

public slots:
    // Pends the selected file scene for the selected user slot.
    void slotImportButtonClicked();
    // Reads another scene file for import.
    void slotFileButtonClicked();
    // Imports (asking first when the current scene would lose changes).
    void slotOkButtonClicked() override;
    void slotCloseButtonClicked() override;
    void slotLeftKeyPressed();
    void slotRightKeyPressed();

private:
    void refreshLeftList();

    QPointer<SceneMemory> memory_;
    ListBox* left_;
    ListBox* right_;
    PushButtonController* close_;
    PushButtonController* ok_;
    PushButtonController* cancel_;
    PushButtonController* import_;
    PushButtonController* file_;
};
