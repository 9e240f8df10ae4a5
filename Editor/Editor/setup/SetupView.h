// The setup page: the interface's global settings (input high-pass
// frequency, the modes of the two digital ports, the routing of the line
// and digital outputs, which line outputs follow the hardware output-level
// knob and the level of the others), the mouse behaviour of knobs and
// sliders, and the button that starts the audio MIDI setup utility. Every
// device setting is a parameter on channel 0, written when the user
// changes it and followed when the device or another client does. Scene
// files dropped on the page go to the page manager.
#pragma once

#include "BaseArea.h"
#include "OutputRouting.h"

#include <QImage>
#include <QVector>

class SceneDropTarget;
class ButtonGroup;
class ComboBoxController;
class DialController;
class LabelController;
class PushButtonController;
class ToggleButtonController;

typedef quint32 UINT32;

namespace NS_SetupView {
inline constexpr char BACKGROUND_IMAGE[] = ":/images/zq_640_back_setting.png";
inline constexpr char KNOB_DISABLED_IMAGE[] = ":/images/zq_back_hp_knob_dis.png";
inline constexpr char CONTROL_PANEL_BUTTON_IMAGE[] = ":/images/zq_btn_controlpanel.png";
inline constexpr char SQUARE_BUTTON_IMAGE[] = ":/images/zq_btn_square.png";
inline constexpr char PULLDOWN_BUTTON_IMAGE[] = ":/images/zq_btn_pulldown.png";
inline constexpr char KNOB_IMAGE[] = ":/images/zq_knob_bk.png";
// The program started for the audio MIDI setup utility.
inline constexpr char MIDI_SETUP_VARIABLE[] = "ZQ640_MIDI_SETUP";

// Boxes of the page, in this order.
enum Box { kHpfBox = 0, kKnobMouseBox = 1, kSliderMouseBox = 2, kLineOutBox = 3, kDigitalABox = 7, kDigitalBBox = 11 };
inline constexpr int kBoxCount = 15;
inline constexpr int kCaptionCount = 12;
inline constexpr int kLevelRows = 4;
// Routing box i writes parameter kRoutingPrmBase + i (56..67).
inline constexpr int kRoutingPrmBase = 53;
}  // namespace NS_SetupView

// [main thread] all methods.
class SetupView : public BaseArea {
    Q_OBJECT
public:
    SetupView(QWidget* parent, SetupData* doc, SceneDropTarget* manager);

    ComboBoxController* comboBox(int i) const { return i >= 0 && i < combos_.size() ? combos_[i] : nullptr; }
    LabelController* caption(int i) const { return i >= 0 && i < captions_.size() ? captions_[i] : nullptr; }
    DialController* levelDial(int row) const { return row >= 0 && row < dials_.size() ? dials_[row] : nullptr; }
    LabelController* levelLabel(int row) const { return row >= 0 && row < levels_.size() ? levels_[row] : nullptr; }
    ToggleButtonController* knobButton(int row) const
    {
        return row >= 0 && row < toggles_.size() ? toggles_[row] : nullptr;
    }
    QWidget* cover(int row) const { return row >= 0 && row < covers_.size() ? covers_[row] : nullptr; }
    ButtonGroup* digitalModeGroup(int port) const { return port == NS_SetupView::kPortA ? groupA_ : groupB_; }
    PushButtonController* controlPanelButton() const { return controlPanel_; }

public slots:
    void slotControlPanelButtonClicked();
    void slotDigitalModeA_RadioButtonChanged(int index);
    void slotDigitalModeB_RadioButtonChanged(int index);
    void slotOutputLevelKnob12ButtonClicked(bool on);
    void slotOutputLevelKnob34ButtonClicked(bool on);
    void slotOutputLevelKnob56ButtonClicked(bool on);
    void slotOutputLevelKnob78ButtonClicked(bool on);
    void slotSelectedHpf(int index);
    void slotSelectedKnobMouseControl(int index);
    void slotSelectedSliderMouseControl(int index);
    void slotSamplingFrequencyChanged(int fs);
    void slotDigitalModeChanged(UINT32 value);
    void slotOutputLevelKnobChanged(UINT32 bits);
    void slotKnobMouseControlChanged(int mode);
    // A routing box's choice: its parameter gets the item's value.
    void slotOutputRoutingSelected(int item);
    void slotUpdateOutputRoutingLine12(UINT32 value);
    void slotUpdateOutputRoutingLine34(UINT32 value);
    void slotUpdateOutputRoutingLine56(UINT32 value);
    void slotUpdateOutputRoutingLine78(UINT32 value);
    void slotUpdateOutputRoutingDigitalA12(UINT32 value);
    void slotUpdateOutputRoutingDigitalA34(UINT32 value);
    void slotUpdateOutputRoutingDigitalA56(UINT32 value);
    void slotUpdateOutputRoutingDigitalA78(UINT32 value);
    void slotUpdateOutputRoutingDigitalB12(UINT32 value);
    void slotUpdateOutputRoutingDigitalB34(UINT32 value);
    void slotUpdateOutputRoutingDigitalB56(UINT32 value);
    void slotUpdateOutputRoutingDigitalB78(UINT32 value);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Box i shows the item holding `value`, or "---" with none selected.
    void UpdateOutputRouting(int box, UINT32 value);
    // Fills the line-out boxes with `items`, cleared first when asked.
    void outputRoutingLineComboItemSetup(const NS_SetupView::RoutingList& items, bool clear);
    void outputRoutingLineComboUpdate();
    void outputRoutingDigitalComboUpdate(int port);
    void outputRoutingDigitalLabelUpdate(int port);
    // Every routing list and caption afresh, for the rate and modes now.
    void rebuildRouting();
    void setKnob(int pair, bool on);
    uint32_t readPrm(uint16_t prmId) const;
    int digitalModeOf(int port) const;

    SceneDropTarget* manager_;
    ButtonGroup* groupA_ = nullptr;
    ButtonGroup* groupB_ = nullptr;
    PushButtonController* controlPanel_ = nullptr;
    QVector<ComboBoxController*> combos_;
    QVector<LabelController*> captions_;
    QVector<LabelController*> levels_;
    QVector<DialController*> dials_;
    QVector<ToggleButtonController*> toggles_;
    QVector<QWidget*> covers_;
    QImage knobDisabled_;
};
