// The store dialog: stores the live state into one of the 20 user scenes
// under a name. It proposes the current scene (or the lowest empty slot)
// and opens the name editor at once; with the editor open, Return or
// Escape only end the edit, so the first Return ends it and the second
// stores, once.
#pragma once

#include "SceneDialog.h"

#include <QColor>

class LabelController;

namespace NS_SceneStoreDlg {
inline const QRect CAPTION_RECT(QPoint(0, 0), QPoint(246, 31));
inline const QRect SCENE_NAME_RECT(QPoint(51, 63), QPoint(216, 77));
inline const QRect LISTBOX_RECT(QPoint(28, 103), QPoint(216, 422));
inline constexpr char BACKGROUND_IMAGE[] = ":/images/zq_back_store.png";
inline constexpr char LISTBOX_ITEM_IMAGE[] = ":/images/zvm_bak_textbox_store.png";
inline const QColor SCENE_NAME_FONT_COLOR(16, 155, 190);
inline constexpr int kNameLength = 16;
}  // namespace NS_SceneStoreDlg

// [main thread] all methods.
class SceneStoreDlg : public SceneDialog {
    Q_OBJECT
public:
    SceneStoreDlg(QWidget* parent, SetupData* doc);

    ListBox* sceneList() const { return list_; }
    LabelController* nameLabel() const { return name_; }
    PushButtonController* okButton() const { return ok_; }
    PushButtonController* cancelButton() const { return cancel_; }
    PushButtonController* closeButton() const { return close_; }

public slots:
    // Stores into the selected slot under the label's name; nothing while
    // the name is being edited or after the first time.
    void slotOkButtonClicked() override;
    // Closes without storing; nothing while the name is being edited.
    void slotCloseButtonClicked() override;

protected:
    // The dialog hands its focus on to the list.
    void focusInEvent(QFocusEvent* event) override;

private:
    bool editingName() const;

    ListBox* list_;
    LabelController* name_;
    PushButtonController* close_;
    PushButtonController* ok_;
    PushButtonController* cancel_;
};
