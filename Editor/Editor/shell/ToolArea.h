// The bar across the top of the main window: close and minimise, the file
// menu, the scene number and scene list, the store button, the four view
// buttons and the help button. It owns the window's keyboard shortcuts and
// the guard of a scene store or recall: until the device confirms it (or
// ten seconds pass) the scene list and the store button are disabled.
#pragma once

#include "BaseArea.h"

#include <QImage>

class ButtonGroup;
class ComboBoxController;
class LabelController;
class PushButtonController;
class QDialog;
class QTimer;
class SceneMemory;
class ToggleButtonController;

namespace NS_ToolArea {
inline constexpr char STR_ZQ_RELEASE_NOTES[] = "ZQ640_OperationManual.pdf";
inline constexpr char STR_ZQ_MODULE_NAME[] = "mixDeck_ZQ640";
inline constexpr int kStoreTimeoutMs = 10000;
}  // namespace NS_ToolArea

// [main thread] all methods.
class ToolArea : public BaseArea {
    Q_OBJECT
public:
    enum View { kMixerView = 0, kMeterView = 1, kSetupView = 2, kAboutView = 3 };

    ToolArea(QWidget* parent, SetupData* doc);

    void setupUi();

    ToggleButtonController* viewButton(int view) const;
    PushButtonController* closeButton() const { return closeButton_; }
    PushButtonController* minimizeButton() const { return minimizeButton_; }
    PushButtonController* fileMenuButton() const { return fileButton_; }
    PushButtonController* storeButton() const { return storeButton_; }
    PushButtonController* helpButton() const { return helpButton_; }
    ButtonGroup* viewGroup() const { return viewGroup_; }
    LabelController* sceneNumber() const { return sceneNumber_; }
    ComboBoxController* sceneList() const { return sceneList_; }
    QTimer* storeTimer() const { return storeTimer_; }
    // The open store and import dialogs; null while none is open.
    QDialog* sceneStoreDialog() const { return storeDialog_; }
    QDialog* importSceneDialog() const { return importDialog_; }

public slots:
    void slotUpdateSceneList();
    // The device confirmed a store or recall, or the guard timed out.
    void finishStore();

protected slots:
    void slotCloseButtonClicked();
    void slotViewButtonChanged(int id);
    void slotMinimizeButtonClicked();
    void slotMenuButtonClicked();
    void slotFileOpen();
    void slotFileSave();
    void slotSceneListOpen();
    void slotImportScene();
    void slotInitializeScene();
    void slotSceneStoreButtonClicked();
    void slotQuestionButtonClicked();
    void slotChangeDispSize(int dispSize);
    void slotSceneListSelected(int index);
    void slotSceneNameEditTextChanged(QString text);
    void slotSendStoreSceneCommand();
    void slotBlindEnabled(bool enable);
    void slotMixerViewSelected();
    void slotMeterViewSelected();
    void slotSetupViewSelected();
    void slotAboutViewSelected();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SceneMemory* scenes() const;
    bool sceneListEnabled() const;
    // Shows scene `index` in the list and the number label.
    void showScene(int index);
    // Runs a store or import dialog modally, keeping it while it is open.
    void runSceneDialog(QDialog* dialog, QDialog*& slot);

    ToggleButtonController* viewButtons_[4];
    PushButtonController* closeButton_;
    PushButtonController* minimizeButton_;
    PushButtonController* fileButton_;
    PushButtonController* storeButton_;
    PushButtonController* helpButton_;
    ButtonGroup* viewGroup_;
    LabelController* sceneNumber_;
    ComboBoxController* sceneList_;
    QImage backgroundLarge_;
    QImage backgroundMiddle_;
    QImage backgroundSmall_;
    QTimer* storeTimer_;
    QDialog* storeDialog_ = nullptr;
    QDialog* importDialog_ = nullptr;
};
