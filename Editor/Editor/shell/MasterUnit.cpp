/*
 * Builds the master strip and binds its controls to device parameters. Reverb type and time have
 * fixed parameters, while fader, mute, balance and reverb return are bound again by bindMix()
 * whenever another mix is edited. The send button has no such binding: it is lit from the
 * PatchFxSend patch, and the effect button follows the master effect manager. The value slots add
 * to the bindings what concerns several mixes at once. slotViewTypeChanged() shows, hides and
 * moves the finished controls for the mixer or meter view.
 */
#include "MasterUnit.h"

#include "CDial.h"
#include "DialController.h"
#include "FaderController.h"
#include "IgnoreMouseWidget.h"
#include "LabelController.h"
#include "MasterEffectManager.h"
#include "MeterController.h"
#include "MixPatchButton.h"
#include "NotificationController.h"
#include "PopupMenuBoxController2.h"
#include "SetupData.h"
#include "SimpleToggleButtonController.h"
#include "StripStyle.h"
#include "TextSliderController.h"
#include "ZQUtilities.h"
#include "ItemIds.h"

#include <QSignalBlocker>

namespace {

const char kSmallMeter[] = ":/images/zq_640_meter_led_s_on.png";
const char kLargeMeter[] = ":/images/zq_640_meter_led_l_on.png";
const QColor kReverbFieldColor(60, 60, 60);
const QColor kMixFieldColor(38, 38, 38);

// Where the lower controls sit in the mixer (0) and meter (1) views.
struct ViewLayout {
    // Height of the whole strip in this view.
    int height;
    QPoint mute, faderShield, fader, faderField, name;
};
// Indexed by view type. The controls sit 151 pixels higher in view 1, for example the mute button
// at 160 instead of 311, while the strip is 153 pixels shorter. Row 0 repeats the positions given
// in the constructor, so a control moved there must be moved here too, or setupUi() puts it back.
const ViewLayout kViews[] = {
    {496, {14, 311}, {36, 296}, {42, 300}, {1, 463}, {1, 482}},
    {343, {14, 160}, {36, 145}, {42, 149}, {1, 312}, {1, 331}},
};

// The sweep is symmetric: an angle of 150 spans 300 in all, and the pan dial's 90 spans 180.
DialController* makeDial(QWidget* parent, const QRect& rect, const char* image, int min, int max, double angle,
                         const char* tip)
{
    auto* dial = new DialController(parent, rect, image);
    dial->dial()->setRange(min, max);
    dial->dial()->setAngles(-angle, angle);
    dial->dial()->setFrameCount(121);
    // Called once range, angles and frame count are all set, as the picture depends on them.
    dial->dial()->updateDial();
    dial->setToolTip(tip);
    dial->show();
    return dial;
}

TextSliderController* makeField(QWidget* parent, const QRect& rect, const QColor& background, int min, int max)
{
    auto* field = new TextSliderController(parent, rect);
    NS_StripStyle::styleField(field, background, min, max);
    return field;
}

// A shield must be created before the control it surrounds: Qt stacks later children on top, so
// the control stays above it. The reverb time shield, 1 to 35 across, reaches 5 pixels past its
// dial, 6 to 30, on each side.
IgnoreMouseWidget* makeShield(QWidget* parent, const QRect& rect)
{
    return new IgnoreMouseWidget(parent, rect, QColor());
}

}  // namespace

MasterUnit::MasterUnit(QWidget* parent, SetupData* doc) : BaseStrip(parent, 0, kStrip, 0, doc)
{
    IModelService* service = doc_ ? doc_->modelService() : nullptr;
    for (int i = 0; i < 2; ++i) {
        smallMeter_[i] = new MeterController(this, QPoint(25 + 16 * i, 21), kSmallMeter, QString(), 1);
        // The pair observes two neighbouring meters, kStrip and kStrip + 1.
        smallMeter_[i]->setMeterObserver(static_cast<unsigned short>(kStrip + i), service);
    }
    sendButton_ = new ToggleButtonController(this, QPoint(12, 133), ":/images/zq_btn_send.png", false);
    effectButton_ = new ToggleButtonController(this, QPoint(34, 133), ":/images/zq_btn_e.png", true);

    reverbType_ = new PopupMenuBoxController2(this, QRect(QPoint(12, 159), QPoint(54, 169)), 15, 1, false);
    NS_StripStyle::stylePopup(reverbType_);
    for (const char* type : NS_MasterUnit::effectTypeTable)
        reverbType_->addItem(type);
    reverbType_->setIDs(FxRevType, 0, mem());
    // Shows "HALL" until the device's own type arrives through the binding;
    // writing it here would switch the device's reverb on every start.
    reverbType_->setValue(0, false);

    timeShield_ = makeShield(this, QRect(QPoint(1, 191), QPoint(35, 225)));
    timeDial_ = makeDial(this, QRect(QPoint(6, 196), QPoint(30, 220)), ":/images/zq_knob_s_wh.png", 0, 69, 150,
                         "Reverb Time");
    timeField_ = makeField(this, QRect(QPoint(1, 227), QPoint(32, 236)), kReverbFieldColor, 0, 69);
    // Dial and field are bound to the same parameter, so both stand for one value.
    timeDial_->setIDs(FxRevTime, 0, mem());
    timeField_->setIDs(FxRevTime, 0, mem());

    returnShield_ = makeShield(this, QRect(QPoint(34, 191), QPoint(68, 225)));
    returnDial_ = makeDial(this, QRect(QPoint(39, 196), QPoint(63, 220)), ":/images/zq_knob_s_wh.png", 0, 127, 150,
                           "Reverb Return");
    returnField_ = makeField(this, QRect(QPoint(34, 227), QPoint(65, 236)), kReverbFieldColor, 0, 127);

    panShield_ = makeShield(this, QRect(QPoint(16, 242), QPoint(55, 281)));
    panDial_ = makeDial(this, QRect(QPoint(22, 248), QPoint(49, 275)), ":/images/zq_knob_wh.png", -16, 16, 90, "Pan");
    panField_ = makeField(this, QRect(QPoint(1, 283), QPoint(68, 292)), kMixFieldColor, -16, 16);

    mute_ = new SimpleToggleButtonController(this, QPoint(14, 311), ":/images/zq_btn_mute.png", false);
    mute_->setInvertMode(true);  // lit = muted = switch 0

    faderShield_ = makeShield(this, QRect(QPoint(36, 296), QPoint(62, 467)));
    fader_ = new FaderController(this, QRect(QPoint(42, 300), QPoint(57, 462)), QString(), ":/images/zq_fdr_red.png",
                                 false);
    faderField_ = makeField(this, QRect(QPoint(1, 463), QPoint(68, 472)), kMixFieldColor, 0, 127);

    name_ = new LabelController(this, QRect(QPoint(1, 482), QPoint(68, 491)));
    name_->alignment = Qt::AlignCenter;
    name_->textColor = QColor(167, 167, 167);
    name_->setFont(NS_StripStyle::font(name_));
    name_->setText(SetupData::getMixerChannelName(kStrip));

    // Needs the fader, mute, pan and return controls, so it comes after they are all built.
    bindMix(editedMix());

    // Its first report lights the send button once the page is up.
    sendNotification_ = new NotificationController(mem(), this, PatchFxSend, 0, SLOT(updateReverbSendButton()),
                                                   Qt::BlockingQueuedConnection);

    if (doc_) {
        connect(doc_, &SetupData::outputChannelChanged, this, &MasterUnit::slotOutputChannelChanged);
        connect(doc_, &SetupData::knobMouseControlChanged, this, &MasterUnit::slotKnobMouseControlChanged);
        connect(doc_, &SetupData::sliderMouseControlChanged, this, &MasterUnit::slotSliderMouseControlChanged);
        // The signals report later changes only, so the current mouse modes are applied by hand.
        slotKnobMouseControlChanged(doc_->knobMouseControl());
        slotSliderMouseControlChanged(doc_->sliderMouseControl());
    }
    // Connected after bindMix(), so nothing the controls emit while they are first bound reaches
    // these slots.
    connect(sendButton_, &ToggleButtonController::toggled, this, &MasterUnit::slotReverbSendButtonClicked);
    connect(effectButton_, &ToggleButtonController::toggled, this, &MasterUnit::slotEffectButtonClicked);
    connect(mute_, &ToggleButtonController::toggled, this, &MasterUnit::slotMuteButtonClicked);
    connect(fader_, &FaderController::valueChanged, this, &MasterUnit::slotFaderValueChanged);
    connect(fader_, &FaderController::doubleClicked, this, &MasterUnit::slotFaderDoubleClicked);
    connect(panDial_, &DialController::valueChanged, this, &MasterUnit::slotPanValueChanged);
    connect(panField_, &TextSliderController::valueChanged, this, &MasterUnit::slotPanValueChanged);
    connect(faderField_, &TextSliderController::valueChanged, this, &MasterUnit::slotFaderValueChanged);
    connect(returnDial_, &DialController::valueChanged, this, &MasterUnit::slotReverbReturnValueChanged);
    connect(returnField_, &TextSliderController::valueChanged, this, &MasterUnit::slotReverbReturnValueChanged);
    if (MasterEffectManager* manager = doc_ ? doc_->masterEffectManager() : nullptr)
        connect(manager, &MasterEffectManager::effectEditValueChanged, this,
                &MasterUnit::slotEffectEditValueChanged);
    // Comes last because it places and shows or hides controls built above.
    setupUi();
}

IZQMemAPI* MasterUnit::mem() const { return doc_ ? doc_->memApi() : nullptr; }

// Asks the document each time and falls back to mix 0 for a value outside 0 to 3, so that the
// result can be added to a first-mix id.
int MasterUnit::editedMix() const
{
    const int mix = doc_ ? doc_->outputChannel() : 0;
    return mix >= 0 && mix <= 3 ? mix : 0;
}

void MasterUnit::setupUi()
{
    IModelService* service = doc_ ? doc_->modelService() : nullptr;
    for (int i = 0; i < 2; ++i) {
        largeMeter_[i] = new MeterController(this, QPoint(22 + 18 * i, 8), kLargeMeter, QString(), 2);
        largeMeter_[i]->setMeterObserver(static_cast<unsigned short>(kStrip + i), service);
    }
    // Applies the current view before the connection below, which brings only later changes.
    slotViewTypeChanged(doc_ ? doc_->viewType() : 0);
    if (doc_)
        connect(doc_, &SetupData::viewTypeChanged, this, &MasterUnit::slotViewTypeChanged);
}

// Expects a mix of 0 to 3 and relies on the ids of the mixes following one another: mix 2 binds
// the fader to MasterMixBus1Level + 2. The channel stays 0.
void MasterUnit::bindMix(int mix)
{
    IZQMemAPI* api = mem();
    auto id = [mix](uint16_t first) { return static_cast<uint16_t>(first + mix); };
    fader_->setIDs(id(MasterMixBus1Level), 0, api);
    faderField_->setIDs(id(MasterMixBus1Level), 0, api);
    returnDial_->setIDs(id(FxRevBus1Level), 0, api);
    returnField_->setIDs(id(FxRevBus1Level), 0, api);
    mute_->setIDs(id(MasterMixBus1Onf), 0, api);
    panDial_->setIDs(id(MasterMixBus1Bal), 0, api);
    panField_->setIDs(id(MasterMixBus1Bal), 0, api);
}

// The small meters, send, effect, reverb and pan controls show in view 0 only, the large meters in
// view 1 only. Any other view type hides the first group and leaves sizes, positions and large
// meters as they were.
void MasterUnit::slotViewTypeChanged(int viewType)
{
    const bool mixer = viewType == 0;
    QWidget* upper[] = {smallMeter_[0], smallMeter_[1], sendButton_, effectButton_, reverbType_,
                        timeDial_,      timeField_,     returnDial_, returnField_,  panDial_,
                        panField_,      timeShield_,    returnShield_, panShield_};
    for (QWidget* w : upper)
        w->setVisible(mixer);
    // Also keeps the index into kViews within its two rows.
    if (viewType == 0 || viewType == 1) {
        for (MeterController* meter : largeMeter_)
            if (meter)
                meter->setVisible(!mixer);
        const ViewLayout& l = kViews[viewType];
        resize(width(), l.height);
        mute_->move(l.mute);
        faderShield_->move(l.faderShield);
        fader_->move(l.fader);
        faderField_->move(l.faderField);
        name_->move(l.name);
    }
    update();
}

// Moves the bound controls, the send light and the master meter patch to the new mix.
// updateReverbSendButton() asks the document for the mix instead of taking index, so the document
// must already hold the new one when it signals. An index outside 0 to 3 changes nothing.
void MasterUnit::slotOutputChannelChanged(int index)
{
    if (index < 0 || index > 3)
        return;
    bindMix(index);
    updateReverbSendButton();
    if (IZQMemAPI* api = mem())
        api->SetPrm(PatchMasterMeter, 0, static_cast<uint32_t>(index), 0, 0, true);
}

void MasterUnit::slotReverbSendButtonClicked(bool isOn)
{
    // Routes the edited mix whether the click lit the button or put it out.
    NS_MixPatchButton::route(mem(), PatchFxSend, editedMix());
    // The send cannot be switched off by clicking: another mix must be sent.
    if (!isOn)
        updateReverbSendButton();
}

void MasterUnit::updateReverbSendButton() { NS_MixPatchButton::show(sendButton_, mem(), PatchFxSend, editedMix()); }

// Acts only when Alt is the sole modifier, and then writes the same state to all buses; Alt with
// Shift does not count. A lit button means muted, so toggle true writes 0 and false writes 1.
void MasterUnit::slotMuteButtonClicked(bool toggle)
{
    IZQMemAPI* api = mem();
    if (!api || NS_ZQUtilities::getKeyboardState() != Qt::AltModifier)
        return;
    api->SetPrmAllBus(MasterMixBus1Onf, mute_->channel(), toggle ? 0 : 1, true);
}

// Serves both the fader and its number field; the channel is taken from the fader, as both are
// bound to channel 0.
void MasterUnit::slotFaderValueChanged(int val) { allOutputChannelLevelChange(fader_->channel(), val); }

void MasterUnit::slotPanValueChanged(int val) { allOutputChannelPanChange(panDial_->channel(), val); }

void MasterUnit::slotFaderDoubleClicked() { fader_->setValue(kFaderDefault, true); }

// Dial and field both end here. With Alt alone held, the value goes to the reverb return of all
// buses; otherwise the slot adds nothing to the binding made in bindMix().
void MasterUnit::slotReverbReturnValueChanged(int val)
{
    IZQMemAPI* api = mem();
    if (!api || NS_ZQUtilities::getKeyboardState() != Qt::AltModifier)
        return;
    api->SetPrmAllBus(FxRevBus1Level, 0, static_cast<uint32_t>(val), true);
}

// Sends 2 to open the editing and 1 to end it, matching the status values read below.
void MasterUnit::slotEffectButtonClicked(bool toggle)
{
    if (MasterEffectManager* manager = doc_ ? doc_->masterEffectManager() : nullptr)
        manager->masterEffectEditOnOff(kStrip, toggle ? 2 : 1);
}

void MasterUnit::slotEffectEditValueChanged(int stripCh, int buttonStatus)
{
    // The manager's signal names a strip, and only the master strip's concerns this button.
    if (stripCh != kStrip)
        return;
    // Without the blocker, setOn() could come back through slotEffectButtonClicked() as a new
    // request. Status 0 disables the button, 1 leaves it enabled but unlit, 2 lights it.
    const QSignalBlocker block(effectButton_);
    effectButton_->setEnabled(buttonStatus != 0);
    effectButton_->setOn(buttonStatus > 1);
    update();
}

void MasterUnit::slotKnobMouseControlChanged(int val)
{
    // Any value other than 0 selects linear dragging, for all three dials alike.
    const int mode = val != 0 ? CDial::kLinear : CDial::kCircular;
    for (DialController* dial : {timeDial_, returnDial_, panDial_})
        dial->dial()->setMouseMode(mode);
}

void MasterUnit::slotSliderMouseControlChanged(int val) { fader_->setMouseControlMode(val); }
