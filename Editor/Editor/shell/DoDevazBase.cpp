/*
 * Creates the controls that input strips and the DAW return have in common, binds them to the
 * parameters of one mix and handles their gestures. Both constructors let BaseStrip settle the
 * strip and channel first, because setupUi picks names, ids and the send from them. Level and pan
 * gestures are passed on to the other outputs through BaseStrip, while mute and solo go through
 * the document's MuteSolo. A derived class calls bindControls again when the edited mix changes,
 * as nothing here listens for that.
 */
#include "DoDevazBase.h"

#include "CDial.h"
#include "DialController.h"
#include "FaderController.h"
#include "IgnoreMouseWidget.h"
#include "LabelController.h"
#include "MuteSolo.h"
#include "SendModule.h"
#include "SetupData.h"
#include "SimpleToggleButtonController.h"
#include "StripStyle.h"
#include "TextSliderController.h"
#include "ItemIds.h"

namespace {

// First-mix ids of the strip's controls: input strips, then the DAW return.
struct MixIds {
    // Each id belongs to the first mix, and the next three mixes follow it directly. For input
    // strips solo takes 7..10, mute 11..14, level 16..19 and pan 21..24. A mix of 4 would turn the
    // solo id into 11, which is the first mix's mute.
    int mute, solo, pan, level;
};
constexpr MixIds kInputIds{11, 7, 21, 16};
constexpr MixIds kDawIds{29, 25, 37, 33};

}  // namespace

DoDevazBase::DoDevazBase(QWidget* parent, int position, SetupData* doc) : BaseStrip(parent, position, doc)
{
    setupUi();
}

DoDevazBase::DoDevazBase(QWidget* parent, int position, int strip, int channel, SetupData* doc)
    : BaseStrip(parent, position, strip, channel, doc)
{
    setupUi();
}

// Runs inside the base constructor, so members of a derived strip don't exist yet and must not be
// touched from here.
void DoDevazBase::setupUi()
{
    const QFont font = NS_StripStyle::font(this);
    mute_ = new SimpleToggleButtonController(this, QPoint(4, 311), ":/images/zq_btn_mute.png", false);
    mute_->setInvertMode(true);  // lit = muted = switch 0
    solo_ = new SimpleToggleButtonController(this, QPoint(4, 337), ":/images/zq_btn_solo.png", false);
    // The DAW return gets no send, so send_ stays null there. A strip without a number has one,
    // but without ids.
    if (strip_ <= 27) {
        send_ = new SendModule(this, 0, doc_);
        send_->move(1, 188);
        if (strip_ >= 0)
            send_->setIDs(ChSendFxBusLevel, static_cast<unsigned short>(channel_));
    }
    // Reaches 6 pixels past the dial on each side. It is created before the dial, and Qt stacks
    // later siblings on top, so the dial stays above it.
    panShield_ = new IgnoreMouseWidget(this, QRect(QPoint(6, 242), QPoint(45, 281)), QColor());
    panDial_ = new DialController(this, QRect(QPoint(12, 248), QPoint(39, 275)), ":/images/zq_knob_wh.png");
    panDial_->dial()->setRange(-16, 16);
    panDial_->dial()->setAngles(-90, 90);
    panDial_->dial()->setFrameCount(121);
    panDial_->dial()->updateDial();
    panDial_->setToolTip("Pan");
    panField_ = new TextSliderController(this, QRect(QPoint(4, 283), QPoint(45, 292)));
    NS_StripStyle::styleField(panField_, QColor(38, 38, 38), -16, 16);
    faderShield_ = new IgnoreMouseWidget(this, QRect(QPoint(26, 296), QPoint(49, 461)), QColor());
    fader_ = new FaderController(this, QRect(QPoint(32, 300), QPoint(47, 462)), QString(),
                                 ":/images/zq_fdr_silver.png", false);
    levelField_ = new TextSliderController(this, QRect(QPoint(1, 463), QPoint(48, 472)));
    NS_StripStyle::styleField(levelField_, QColor(38, 38, 38), 0, 127);
    name_ = new LabelController(this, QRect(QPoint(1, 482), QPoint(48, 491)));
    name_->alignment = Qt::AlignCenter;
    name_->textColor = QColor(167, 167, 167);
    name_->setFont(font);
    name_->setText(SetupData::getMixerChannelName(strip_));
    // Binding comes before the connections below, so values the controls take on here don't run
    // the gesture slots.
    bindControls(doc_ ? doc_->outputChannel() : 0);

    if (doc_) {
        connect(doc_, &SetupData::knobMouseControlChanged, this, &DoDevazBase::slotKnobMouseControlChanged);
        connect(doc_, &SetupData::sliderMouseControlChanged, this, &DoDevazBase::slotSliderMouseControlChanged);
        // The signals only announce later changes, so the current modes are applied by hand. The
        // send must exist by now, since its dial takes the knob mode too.
        slotKnobMouseControlChanged(doc_->knobMouseControl());
        slotSliderMouseControlChanged(doc_->sliderMouseControl());
    }
    connect(mute_, &ToggleButtonController::toggled, this, &DoDevazBase::slotMuteButtonClicked);
    connect(solo_, &ToggleButtonController::toggled, this, &DoDevazBase::slotSoloButtonClicked);
    connect(fader_, &FaderController::valueChanged, this, &DoDevazBase::slotFaderValueChanged);
    connect(fader_, &FaderController::doubleClicked, this, &DoDevazBase::slotFaderDoubleClicked);
    connect(levelField_, &TextSliderController::valueChanged, this, &DoDevazBase::slotFaderValueChanged);
    connect(panDial_, &DialController::valueChanged, this, &DoDevazBase::slotPanValueChanged);
    connect(panField_, &TextSliderController::valueChanged, this, &DoDevazBase::slotPanValueChanged);
}

// The caller must keep mix within 0..3. For mix 2 an input strip gets mute 13, solo 9, pan 23 and
// level 18. Fader and level field share one id, as do pan dial and pan field, so each pair works
// on the same parameter. Without a document or a strip number the memory passed is null.
void DoDevazBase::bindControls(int mix)
{
    IZQMemAPI* mem = doc_ && strip_ >= 0 ? doc_->memApi() : nullptr;
    const MixIds& ids = isDaw() ? kDawIds : kInputIds;
    const auto channel = static_cast<uint16_t>(isDaw() ? 0 : channel_);
    auto id = [mix](int first) { return static_cast<uint16_t>(first + mix); };
    mute_->setIDs(id(ids.mute), channel, mem);
    solo_->setIDs(id(ids.solo), channel, mem);
    panDial_->setIDs(id(ids.pan), channel, mem);
    panField_->setIDs(id(ids.pan), channel, mem);
    fader_->setIDs(id(ids.level), channel, mem);
    levelField_->setIDs(id(ids.level), channel, mem);
}

// Serves both the fader and the level field. The first call takes the parameter channel, which is
// 0 on the DAW return, while linkedControls takes the strip number.
void DoDevazBase::slotFaderValueChanged(int value)
{
    allOutputChannelLevelChange(fader_->channel(), value);
    linkedControls(CONTROL_FADER, strip_, value, doc_ ? doc_->outputChannel() : 0);
}

void DoDevazBase::slotPanValueChanged(int value) { allOutputChannelPanChange(panDial_->channel(), value); }

void DoDevazBase::slotMuteButtonClicked(bool on)
{
    // A lit button means muted, which is switch value 0, so the state is turned round here; solo
    // below passes it straight.
    if (MuteSolo* ms = doc_ ? doc_->muteSolo() : nullptr)
        ms->mute(strip_, on ? 0 : 1);
}

void DoDevazBase::slotSoloButtonClicked(bool on)
{
    if (MuteSolo* ms = doc_ ? doc_->muteSolo() : nullptr)
        ms->solo(strip_, on ? 1 : 0, solo_);
}

void DoDevazBase::slotFaderDoubleClicked() { fader_->setValue(kFaderDefault, true); }

// Mode 0 turns the dials in circles and any other value makes them linear. The check on send_ is
// for the DAW return, which has none.
void DoDevazBase::slotKnobMouseControlChanged(int mode)
{
    const int dialMode = mode != 0 ? CDial::kLinear : CDial::kCircular;
    panDial_->dial()->setMouseMode(dialMode);
    if (send_)
        send_->dial()->dial()->setMouseMode(dialMode);
}

void DoDevazBase::slotSliderMouseControlChanged(int mode) { fader_->setMouseControlMode(mode); }
