#include "BaseStrip.h"

#include "SetupData.h"
#include "ZQUtilities.h"

namespace {

// First mix of the level and pan items of inputs, DAW return and master.
constexpr int kChSendMixBus1Level = 16;
constexpr int kChSendMixBus1Pan = 21;
constexpr int kDawSendMixBus1Level = 33;
constexpr int kDawSendMixBus1Bal = 37;
constexpr int kMasterMixBus1Level = 48;
constexpr int kMasterMixBus1Bal = 52;

}  // namespace

BaseStrip::BaseStrip(QWidget* parent, int position, SetupData* doc)
    : QWidget(parent), doc_(doc), position_(position), strip_(-1), channel_(0)
{
    BaseStrip::changeChannelInfo();
}

BaseStrip::BaseStrip(QWidget* parent, int position, int strip, int channel, SetupData* doc)
    : QWidget(parent), doc_(doc), position_(position), strip_(strip), channel_(channel)
{
}

void BaseStrip::changeChannelInfo()
{
    strip_ = doc_ ? doc_->getDoDevazNumber(position_) : -1;
    channel_ = SetupData::prmChFromChNum(strip_);
}

bool BaseStrip::allBus(int inputId, int dawId, int masterId, int channel, int value)
{
    IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
    if (!mem || NS_ZQUtilities::getKeyboardState() != Qt::AltModifier)
        return false;
    int id;
    if (strip_ >= 0 && strip_ <= 27)
        id = inputId;
    else if (strip_ == 28 || strip_ == 29)
        id = dawId;
    else if (strip_ == 30 || strip_ == 31)
        id = masterId;
    else
        return false;
    mem->SetPrmAllBus(static_cast<uint16_t>(id), static_cast<uint16_t>(channel), static_cast<uint32_t>(value), true);
    return true;
}

bool BaseStrip::allOutputChannelLevelChange(int channel, int value)
{
    return allBus(kChSendMixBus1Level, kDawSendMixBus1Level, kMasterMixBus1Level, channel, value);
}

bool BaseStrip::allOutputChannelPanChange(int channel, int value)
{
    return allBus(kChSendMixBus1Pan, kDawSendMixBus1Bal, kMasterMixBus1Bal, channel, value);
}

bool BaseStrip::linkedControls(ControlType type, int strip, int value, int mix)
{
    IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
    if (type != CONTROL_FADER || strip < 0 || strip > 27 || mix < 0 || mix > 3 || !mem ||
        NS_ZQUtilities::getKeyboardState() != (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    mem->SetPrmAllCh(static_cast<uint16_t>(kChSendMixBus1Level + mix), static_cast<uint32_t>(value), true);
    return true;
}
