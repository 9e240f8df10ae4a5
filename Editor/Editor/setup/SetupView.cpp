/*
 * Lays out the setup page and keeps its controls in step with the device and the document. User
 * actions leave through slots that write a parameter or call a SetupData setter; changes return
 * through the document's signals and one notification per parameter, whose slots refresh the
 * controls. The box number ties the routing together, since it gives both the place in combos_ and
 * the parameter. A new digital mode or sampling frequency rebuilds all routing lists, because the
 * sources and the usable pairs depend on both. The constructor creates and fills the controls
 * before it connects them.
 */
#include "SetupView.h"

#include "ButtonGroup.h"
#include "CDial.h"
#include "ComboBoxController.h"
#include "DialController.h"
#include "Folders.h"
#include "IgnoreMouseWidget.h"
#include "LabelController.h"
#include "AppFonts.h"
#include "MyMessageBox.h"
#include "NotificationController.h"
#include "PushButtonController.h"
#include "SceneDropTarget.h"
#include "SetupData.h"
#include "ToggleButtonController.h"
#include "ItemIds.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPainter>
#include <QPalette>

using namespace NS_SetupView;

namespace {

// The dial's own number for linear dragging; it differs from the box row, where Linear is 1, so
// dialMouseMode translates.
constexpr int kLinearMouse = 2;

const QSize kBoxSize(143, 20);
const QSize kCaptionSize(143, 16);

// comboTables: the top-left corner of every box.
const QPoint kBoxPos[kBoxCount] = {
    {19, 139}, {19, 417}, {19, 468},                         // high-pass, knob and slider mouse
    {248, 88}, {248, 139}, {248, 190}, {248, 241},           // line out 1/2 .. 7/8
    {425, 88}, {425, 139}, {425, 190}, {425, 241},           // digital A
    {602, 88}, {602, 139}, {602, 190}, {602, 241}};          // digital B
// labelPosTables: 17 pixels above the routing boxes.
const QPoint kCaptionPos[kCaptionCount] = {{248, 71}, {248, 122}, {248, 173}, {248, 224},
                                           {425, 71}, {425, 122}, {425, 173}, {425, 224},
                                           {602, 71}, {602, 122}, {602, 173}, {602, 224}};

// OutputLevelTable: one row per line-output pair.
struct LevelRow {
    QPoint toggle;
    QPoint label;
    QPoint dial;
    // Corner of a 40 x 40 widget that frames the 28 x 28 dial with 6 pixels on each side.
    QPoint guard;
    // Corner of the 35 x 37 cover, 4 pixels left of the dial and 3 above it, so the dial is hidden
    // completely.
    QPoint cover;
};
// The row number is also the line-output pair, the offset from SysLineOut1Level and the bit tested
// in slotOutputLevelKnobChanged, so rows must stay in pair order.
const LevelRow kLevelRowsTable[kLevelRows] = {
    {{780, 88}, {899, 91}, {853, 84}, {847, 78}, {849, 81}},
    {{780, 139}, {899, 142}, {853, 138}, {847, 132}, {849, 135}},
    {{780, 190}, {899, 193}, {853, 189}, {847, 183}, {849, 186}},
    {{780, 241}, {899, 244}, {853, 240}, {847, 234}, {849, 237}},
};

// The row number itself is what slotSelectedHpf hands to the document, so "80Hz" goes out as 2;
// reordering the texts would change what a choice sets.
const char* const kHpfItems[] = {"40Hz", "60Hz", "80Hz", "100Hz", "120Hz"};
const char* const kKnobMouseItems[] = {"Circular", "Linear"};
const char* const kSliderMouseItems[] = {"Touch", "Jump"};

const QColor COMBOBOX_TEXT_COLOR(255, 255, 255);
const QColor COMBOBOX_ITEM_BG_COLOR(0, 0, 0);
const QColor COMBOBOX_ITEM_HIGHLIGHT_BG_COLOR(16, 155, 190);
const QColor COMBOBOX_ITEM_TEXT_COLOR(153, 153, 153);
const QColor COMBOBOX_DISABLED_ITEM_COLOR(122, 122, 122);
const QColor COMBOBOX_ITEM_HIGHLIGHT_TEXT_COLOR(255, 255, 255);
const QColor COMBOBOX_ITEM_FRAME_BG_COLOR(255, 255, 255);
const QColor LABEL_TEXT_COLOR(167, 167, 167);
const QColor LABEL_DISABLED_TEXT_COLOR(122, 122, 122);

// Over a level dial while the hardware knob sets the level: the page's
// knob-disabled image, drawn above the dial, and no pointer for the dial.
class KnobCover : public QWidget {
public:
    // The image is borrowed, not copied: it is the page's knobDisabled_, which must stay in place
    // as long as the cover can paint.
    KnobCover(QWidget* parent, const QRect& rect, const QImage* image) : QWidget(parent), image_(image)
    {
        setGeometry(rect);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), *image_);
    }

private:
    const QImage* image_;
};

// Zero (Circular) stays 0; anything else becomes kLinearMouse, so row 1 of the box turns into mode
// 2.
int dialMouseMode(int knobMouseControl) { return knobMouseControl != 0 ? kLinearMouse : 0; }

// The first box and the first caption of a port's four.
int firstBox(int port) { return port == kPortA ? kDigitalABox : kDigitalBBox; }
// Captions exist only for the routing boxes, so a caption's index is its box's minus 3: port A's
// boxes start at 7 and its captions at 4, port B's at 11 and 8.
int firstCaption(int port) { return port == kPortA ? 4 : 8; }

}  // namespace

// Works without a document too: mem is then null, the modes fall back to ADAT and the rate index
// to 0. The order of the blocks matters, because later ones index the lists that earlier ones
// fill.
SetupView::SetupView(QWidget* parent, SetupData* doc, SceneDropTarget* manager)
    : BaseArea(parent, doc), manager_(manager)
{
    IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
    // Closing the page deletes it, so a pointer to it must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    // The second point is the bottom-right pixel and belongs to the rectangle, so the page is 991
    // x 537.
    setGeometry(QRect(QPoint(0, 0), QPoint(990, 536)));
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, QBrush(QImage(BACKGROUND_IMAGE)));
    setPalette(pal);
    // Without this a child widget would not paint the palette's Window brush, and the background
    // image would not show.
    setAutoFillBackground(true);
    knobDisabled_ = QImage(KNOB_DISABLED_IMAGE);

    controlPanel_ = new PushButtonController(this, QPoint(19, 88), CONTROL_PANEL_BUTTON_IMAGE, true);
    connect(controlPanel_, qOverload<>(&PushButtonController::clicked), this,
            &SetupView::slotControlPanelButtonClicked);

    groupA_ = new ButtonGroup(this);
    groupB_ = new ButtonGroup(this);
    // First index the port, second the mode. Buttons join their group in mode order, so that the
    // group's index can be used directly as the port mode, 0 for ADAT and 1 for S/PDIF.
    const QPoint modeButtons[2][2] = {{{143, 190}, {143, 223}}, {{143, 260}, {143, 293}}};
    for (int port = 0; port < 2; ++port)
        for (int mode = 0; mode < 2; ++mode)
            digitalModeGroup(port)->addButton(
                new ToggleButtonController(this, modeButtons[port][mode], SQUARE_BUTTON_IMAGE, true));

    const QFont& font = NS_AppFonts::fontEbm10Bold;
    // Boxes are appended in the order of the Box enum; the rest of the class relies on combos_[i]
    // being box i.
    for (int i = 0; i < kBoxCount; ++i) {
        auto* box = new ComboBoxController(this, QRect(kBoxPos[i], kBoxSize), QPoint(124, 0), PULLDOWN_BUTTON_IMAGE,
                                           15, 1, true);
        box->textColor = COMBOBOX_TEXT_COLOR;
        box->itemBgColor = COMBOBOX_ITEM_BG_COLOR;
        box->itemHighlightBgColor = COMBOBOX_ITEM_HIGHLIGHT_BG_COLOR;
        box->itemTextColor = COMBOBOX_ITEM_TEXT_COLOR;
        box->disabledTextColor = COMBOBOX_DISABLED_ITEM_COLOR;
        box->itemHighlightTextColor = COMBOBOX_ITEM_HIGHLIGHT_TEXT_COLOR;
        box->popupBgColor = COMBOBOX_ITEM_FRAME_BG_COLOR;
        box->alignment = Qt::AlignLeft | Qt::AlignVCenter;
        box->popupOffset = QPoint(0, 1);
        box->setFont(font);
        combos_.append(box);
    }
    for (const char* item : kHpfItems)
        combos_[kHpfBox]->addItem(item);
    for (const char* item : kKnobMouseItems)
        combos_[kKnobMouseBox]->addItem(item);
    for (const char* item : kSliderMouseItems)
        combos_[kSliderMouseBox]->addItem(item);

    for (int i = 0; i < kCaptionCount; ++i) {
        auto* label = new LabelController(this, QRect(kCaptionPos[i], kCaptionSize));
        label->alignment = Qt::AlignLeft | Qt::AlignVCenter;
        label->textColor = LABEL_TEXT_COLOR;
        label->disabledTextColor = LABEL_DISABLED_TEXT_COLOR;
        label->setFont(font);
        captions_.append(label);
    }
    // Line-out captions depend on neither rate nor mode and are set once; the other eight get
    // their text from outputRoutingDigitalLabelUpdate.
    for (int pair = 0; pair < 4; ++pair)
        captions_[pair]->setText(lineOutCaption(pair));

    const int knobMode = doc_ ? doc_->knobMouseControl() : 0;
    for (int row = 0; row < kLevelRows; ++row) {
        const LevelRow& r = kLevelRowsTable[row];
        // The level parameters are consecutive, one for each pair. The label and the dial of a row
        // are bound to the same one, so both stand for the same level.
        const uint16_t prm = static_cast<uint16_t>(SysLineOut1Level + row);
        toggles_.append(new ToggleButtonController(this, r.toggle, SQUARE_BUTTON_IMAGE, true));
        auto* level = new LabelController(this, QRect(r.label, QSize(49, 13)));
        level->alignment = Qt::AlignCenter;
        level->textColor = LABEL_TEXT_COLOR;
        level->setFont(font);
        level->setIDs(prm, 0, mem);
        levels_.append(level);
        // Created before the dial, because later siblings lie above earlier ones: the other way
        // round it would cover the dial.
        new IgnoreMouseWidget(this, QRect(r.guard, QSize(40, 40)), QColor());
        auto* dial = new DialController(this, QRect(r.dial, QSize(28, 28)), KNOB_IMAGE);
        dial->dial()->setRange(0, 127);
        dial->dial()->setFrameCount(121);
        dial->dial()->setAngles(-150, 150);
        dial->dial()->setMouseMode(dialMouseMode(knobMode));
        dial->dial()->updateDial();
        dial->setIDs(prm, 0, mem);
        dials_.append(dial);
        // Created after the dial so that it lies on top, and hidden until
        // slotOutputLevelKnobChanged reports that the hardware knob has taken over the pair.
        auto* cover = new KnobCover(this, QRect(r.cover, QSize(35, 37)), &knobDisabled_);
        cover->hide();
        covers_.append(cover);
    }

    // Done before the connections below, so showing the stored choices does not run this page's
    // own slots and set them again.
    if (doc_) {
        combos_[kKnobMouseBox]->setValue(doc_->knobMouseControl(), false);
        combos_[kSliderMouseBox]->setValue(doc_->sliderMouseControl(), false);
    }
    // Needs all boxes and captions in place, since it indexes both lists.
    rebuildRouting();
    combos_[kHpfBox]->setIDs(ChHpfFreq, 0, mem);

    // One slot serves the twelve routing boxes and finds the box through sender(); the three boxes
    // before kLineOutBox have slots of their own.
    for (int i = kLineOutBox; i < kBoxCount; ++i)
        connect(combos_[i], &ComboBoxController::selected, this, &SetupView::slotOutputRoutingSelected);
    connect(groupA_, &ButtonGroup::buttonChanged, this, &SetupView::slotDigitalModeA_RadioButtonChanged);
    connect(groupB_, &ButtonGroup::buttonChanged, this, &SetupView::slotDigitalModeB_RadioButtonChanged);
    connect(toggles_[0], &ToggleButtonController::toggled, this, &SetupView::slotOutputLevelKnob12ButtonClicked);
    connect(toggles_[1], &ToggleButtonController::toggled, this, &SetupView::slotOutputLevelKnob34ButtonClicked);
    connect(toggles_[2], &ToggleButtonController::toggled, this, &SetupView::slotOutputLevelKnob56ButtonClicked);
    connect(toggles_[3], &ToggleButtonController::toggled, this, &SetupView::slotOutputLevelKnob78ButtonClicked);
    connect(combos_[kHpfBox], &ComboBoxController::selected, this, &SetupView::slotSelectedHpf);
    connect(combos_[kKnobMouseBox], &ComboBoxController::selected, this, &SetupView::slotSelectedKnobMouseControl);
    connect(combos_[kSliderMouseBox], &ComboBoxController::selected, this,
            &SetupView::slotSelectedSliderMouseControl);
    if (doc_) {
        connect(doc_, &SetupData::samplingFrequencyChanged, this, &SetupView::slotSamplingFrequencyChanged);
        connect(doc_, &SetupData::knobMouseControlChanged, this, &SetupView::slotKnobMouseControlChanged);
    }

    // Ties a parameter to the slot that follows it. The slot is named by a SLOT string, which the
    // compiler does not check: it must match the declaration in the header, down to the UINT32
    // argument.
    struct Notification {
        uint16_t prm;
        const char* slot;
    };
    const Notification notifications[] = {
        {SysDigitalMode, SLOT(slotDigitalModeChanged(UINT32))},
        {SysOutputLevelKnob, SLOT(slotOutputLevelKnobChanged(UINT32))},
        {56, SLOT(slotUpdateOutputRoutingLine12(UINT32))},
        {57, SLOT(slotUpdateOutputRoutingLine34(UINT32))},
        {58, SLOT(slotUpdateOutputRoutingLine56(UINT32))},
        {59, SLOT(slotUpdateOutputRoutingLine78(UINT32))},
        {60, SLOT(slotUpdateOutputRoutingDigitalA12(UINT32))},
        {61, SLOT(slotUpdateOutputRoutingDigitalA34(UINT32))},
        {62, SLOT(slotUpdateOutputRoutingDigitalA56(UINT32))},
        {63, SLOT(slotUpdateOutputRoutingDigitalA78(UINT32))},
        {64, SLOT(slotUpdateOutputRoutingDigitalB12(UINT32))},
        {65, SLOT(slotUpdateOutputRoutingDigitalB34(UINT32))},
        {66, SLOT(slotUpdateOutputRoutingDigitalB56(UINT32))},
        {67, SLOT(slotUpdateOutputRoutingDigitalB78(UINT32))},
    };
    // A blocking queued connection makes the notifying thread wait until the slot has run in the
    // page's thread. Such a signal emitted from the page's own thread would deadlock, and a slow
    // slot holds up the notifier.
    for (const Notification& n : notifications)
        new NotificationController(mem, this, n.prm, 0, n.slot, Qt::BlockingQueuedConnection);
}

// Gives 0 when there is no document or memory API. That is also the value of "Mix 1 L/R", so the
// result cannot tell a missing device from that routing.
uint32_t SetupView::readPrm(uint16_t prmId) const
{
    uint32_t value = 0;
    if (IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr)
        mem->GetPrm(prmId, 0, &value, 0);
    return value;
}

// Any port other than kPortA counts as port B.
int SetupView::digitalModeOf(int port) const
{
    if (!doc_)
        return kAdat;
    return port == kPortA ? doc_->digitalModeA() : doc_->digitalModeB();
}

// --- routing lists ---------------------------------------------------------------

void SetupView::UpdateOutputRouting(int box, UINT32 value)
{
    // The boxes before kLineOutBox are refused, as their items carry no routing value.
    ComboBoxController* combo = comboBox(box);
    if (!combo || box < kLineOutBox)
        return;
    int found = -1;
    // Looks for the value, since rows shift with rate and modes. With port A in ADAT mode, 13 is
    // row 13 at fs48 and row 9 at fs96; with port A in S/PDIF mode no row holds it and found stays
    // -1.
    for (int i = 0; i < combo->count() && found < 0; ++i) {
        const QVariant v = combo->itemVal(i);
        // An item without a value must be skipped first: toUInt() on an invalid QVariant gives 0
        // and would pass for "Mix 1 L/R".
        if (v.isValid() && v.toUInt() == value)
            found = i;
    }
    // A value the list does not hold shows "---" and is not written back.
    combo->setValue(found, false);
    combo->repaint();
}

void SetupView::outputRoutingLineComboItemSetup(const RoutingList& items, bool clear)
{
    for (int i = kLineOutBox; i < kLineOutBox + 4; ++i) {
        // Without clearing, the items are added behind those already there.
        if (clear)
            combos_[i]->clearItem();
        // The value travels with the item, so UpdateOutputRouting and slotOutputRoutingSelected
        // can read it back through itemVal.
        for (const RoutingItem& item : items)
            combos_[i]->addItem(item.text, false, item.value);
    }
}

void SetupView::outputRoutingLineComboUpdate()
{
    const int fs = doc_ ? doc_->samplingFrequency() : 0;
    // Both ports' modes count here, because a line output can take its signal from either port's
    // inputs.
    outputRoutingLineComboItemSetup(lineOutItems(fs, digitalModeOf(kPortA), digitalModeOf(kPortB)), true);
    // Refilling loses the old selection, so it is found again from the parameter: box 3 reads 56,
    // box 6 reads 59.
    for (int i = kLineOutBox; i < kLineOutBox + 4; ++i)
        UpdateOutputRouting(i, readPrm(static_cast<uint16_t>(kRoutingPrmBase + i)));
}

void SetupView::outputRoutingDigitalComboUpdate(int port)
{
    const int fs = doc_ ? doc_->samplingFrequency() : 0;
    const RoutingList items = digitalOutItems(fs);
    const int mode = digitalModeOf(port);
    for (int pair = 0; pair < 4; ++pair) {
        // Port B's third pair, for example, is box 11 + 2 = 13 and so parameter 53 + 13 = 66.
        const int i = firstBox(port) + pair;
        combos_[i]->clearItem();
        for (const RoutingItem& item : items)
            combos_[i]->addItem(item.text, false, item.value);
        UpdateOutputRouting(i, readPrm(static_cast<uint16_t>(kRoutingPrmBase + i)));
        // A pair that does not exist keeps its list and selection and is only disabled, so its
        // routing stays visible.
        combos_[i]->setEnabled(digitalPairEnabled(pair, mode, fs));
    }
}

// In S/PDIF mode all four captions read the same, and the enabled state alone marks the pair that
// exists.
void SetupView::outputRoutingDigitalLabelUpdate(int port)
{
    const int fs = doc_ ? doc_->samplingFrequency() : 0;
    const int mode = digitalModeOf(port);
    for (int pair = 0; pair < 4; ++pair) {
        LabelController* label = captions_[firstCaption(port) + pair];
        label->setText(digitalOutCaption(static_cast<Port>(port), pair, mode));
        label->setEnabled(digitalPairEnabled(pair, mode, fs));
        label->repaint();
    }
}

// Only the display is rebuilt. A routing whose source has dropped out of the list stays as it is
// on the device, and reappears when a later rate or mode offers that source again.
void SetupView::rebuildRouting()
{
    outputRoutingLineComboUpdate();
    outputRoutingDigitalComboUpdate(kPortA);
    outputRoutingDigitalComboUpdate(kPortB);
    outputRoutingDigitalLabelUpdate(kPortA);
    outputRoutingDigitalLabelUpdate(kPortB);
}

// --- user actions ----------------------------------------------------------------

void SetupView::slotOutputRoutingSelected(int item)
{
    // Works only when called through a signal. In a direct call sender() is null, indexOf gives
    // -1, and the check below returns.
    const int box = combos_.indexOf(qobject_cast<ComboBoxController*>(sender()));
    if (box < kLineOutBox || !doc_ || !doc_->memApi())
        return;
    const QVariant value = combos_[box]->itemVal(item);
    if (!value.isValid())
        return;
    // Choosing "Analog In 3/4" in port A's first box, box 7, writes 13 to parameter 60.
    doc_->memApi()->SetPrm(static_cast<uint16_t>(kRoutingPrmBase + box), 0, value.toUInt(), 0, 0, true);
}

void SetupView::slotSelectedHpf(int index)
{
    if (doc_)
        doc_->setHpf(index);
}

void SetupView::slotDigitalModeA_RadioButtonChanged(int index)
{
    if (doc_)
        doc_->setDigitalModeA(index, true);
}

void SetupView::slotDigitalModeB_RadioButtonChanged(int index)
{
    if (doc_)
        doc_->setDigitalModeB(index, true);
}

// Common end of the four button slots; pair 0 is line out 1/2, matching toggles_[0].
void SetupView::setKnob(int pair, bool on)
{
    if (doc_)
        doc_->setOutputLevelKnob(pair, on ? 1 : 0, true);
}

void SetupView::slotOutputLevelKnob12ButtonClicked(bool on) { setKnob(0, on); }
void SetupView::slotOutputLevelKnob34ButtonClicked(bool on) { setKnob(1, on); }
void SetupView::slotOutputLevelKnob56ButtonClicked(bool on) { setKnob(2, on); }
void SetupView::slotOutputLevelKnob78ButtonClicked(bool on) { setKnob(3, on); }

void SetupView::slotSelectedKnobMouseControl(int index)
{
    if (doc_)
        doc_->setKnobMouseControl(index);
}

void SetupView::slotSelectedSliderMouseControl(int index)
{
    if (doc_)
        doc_->setSliderMouseControl(index);
}

void SetupView::slotControlPanelButtonClicked()
{
    const QByteArray program = qgetenv(MIDI_SETUP_VARIABLE);
    // An unset or empty variable skips the launch. The message below therefore appears both when
    // no program is named and when starting it reports an error.
    if (!program.isEmpty() && ZQLaunchProgram(program.toStdString(), {}, false) == noErr)
        return;
    MyMessageBox::critical(this, tr("Could not start Control Panel."), QMessageBox::Ok);
}

// --- device and document changes --------------------------------------------------

void SetupView::slotDigitalModeChanged(UINT32)
{
    // The notified value is ignored: both ports' modes are read from the document, so one
    // notification refreshes both groups.
    for (int port = 0; port < 2; ++port) {
        ButtonGroup* group = digitalModeGroup(port);
        // With signals on, setOn could run the mode slots and send the mode back to the document
        // as if the user had clicked. The former blocking state is kept and restored, so an outer
        // block survives.
        const bool blocked = group->blockSignals(true);
        group->setOn(digitalModeOf(port));
        group->blockSignals(blocked);
    }
    rebuildRouting();
}

// The argument is unused because the lists read the rate from the document, which must already
// hold the new one when it emits the signal.
void SetupView::slotSamplingFrequencyChanged(int) { rebuildRouting(); }

void SetupView::slotOutputLevelKnobChanged(UINT32 bits)
{
    for (int row = 0; row < kLevelRows; ++row) {
        // Bit n stands for row n: bits = 5 covers the dials of line outs 1/2 and 5/6 and leaves
        // the other two usable.
        const bool on = (bits >> row) & 1u;
        // Blocked so that setOn does not reach setKnob and write the setting again.
        const bool blocked = toggles_[row]->blockSignals(true);
        toggles_[row]->setOn(on);
        toggles_[row]->blockSignals(blocked);
        covers_[row]->setVisible(on);
        covers_[row]->setEnabled(!on);
        dials_[row]->setEnabled(!on);
    }
    update();
}

// Reaches only the dials that already exist; the constructor gives them their starting mode.
void SetupView::slotKnobMouseControlChanged(int mode)
{
    for (DialController* dial : dials_)
        dial->dial()->setMouseMode(dialMouseMode(mode));
}

// A notification delivers the value but not the parameter it belongs to, so each parameter has its
// own slot that supplies the box number.
void SetupView::slotUpdateOutputRoutingLine12(UINT32 value) { UpdateOutputRouting(kLineOutBox, value); }
void SetupView::slotUpdateOutputRoutingLine34(UINT32 value) { UpdateOutputRouting(kLineOutBox + 1, value); }
void SetupView::slotUpdateOutputRoutingLine56(UINT32 value) { UpdateOutputRouting(kLineOutBox + 2, value); }
void SetupView::slotUpdateOutputRoutingLine78(UINT32 value) { UpdateOutputRouting(kLineOutBox + 3, value); }
void SetupView::slotUpdateOutputRoutingDigitalA12(UINT32 value) { UpdateOutputRouting(kDigitalABox, value); }
void SetupView::slotUpdateOutputRoutingDigitalA34(UINT32 value) { UpdateOutputRouting(kDigitalABox + 1, value); }
void SetupView::slotUpdateOutputRoutingDigitalA56(UINT32 value) { UpdateOutputRouting(kDigitalABox + 2, value); }
void SetupView::slotUpdateOutputRoutingDigitalA78(UINT32 value) { UpdateOutputRouting(kDigitalABox + 3, value); }
void SetupView::slotUpdateOutputRoutingDigitalB12(UINT32 value) { UpdateOutputRouting(kDigitalBBox, value); }
void SetupView::slotUpdateOutputRoutingDigitalB34(UINT32 value) { UpdateOutputRouting(kDigitalBBox + 1, value); }
void SetupView::slotUpdateOutputRoutingDigitalB56(UINT32 value) { UpdateOutputRouting(kDigitalBBox + 2, value); }
void SetupView::slotUpdateOutputRoutingDigitalB78(UINT32 value) { UpdateOutputRouting(kDigitalBBox + 3, value); }

// --- drops -------------------------------------------------------------------------

void SetupView::dragEnterEvent(QDragEnterEvent* event)
{
    // Unless the drag is accepted here, Qt sends no drop to the page, so this check decides which
    // drags reach dropEvent.
    if (manager_ && !manager_->checkDropFile(event).isEmpty())
        event->acceptProposedAction();
}

void SetupView::dropEvent(QDropEvent* event)
{
    // Nothing is remembered from the drag's entry; the path is taken afresh from the drop itself.
    if (manager_)
        manager_->loadSceneFile(manager_->checkDropFile(event));
    event->acceptProposedAction();
}
