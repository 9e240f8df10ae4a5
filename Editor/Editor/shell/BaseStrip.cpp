/*
 * Ties a mixer strip to its strip number and parameter channel, and turns a change made with
 * modifier keys held into one write that reaches several mixes or channels. The gesture methods
 * return false without writing when the keys, the strip or the parameter memory do not fit.
 */
#include "BaseStrip.h"

#include "SetupData.h"
#include "ZQUtilities.h"
#include "ItemIds.h"

BaseStrip::BaseStrip(QWidget* parent, int position, SetupData* doc)
    : QWidget(parent), doc_(doc), position_(position), strip_(-1), channel_(0)
{
    // Runs the base version: an override in a derived class cannot be reached while the base is
    // still being constructed.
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
    // A level change on strip 28 passes DawSendMixBus1Level here, one on strip 5
    // ChSendMixBus1Level.
    mem->SetPrmAllBus(static_cast<uint16_t>(id), static_cast<uint16_t>(channel), static_cast<uint32_t>(value), true);
    return true;
}

bool BaseStrip::allOutputChannelLevelChange(int channel, int value)
{
    return allBus(ChSendMixBus1Level, DawSendMixBus1Level, MasterMixBus1Level, channel, value);
}

bool BaseStrip::allOutputChannelPanChange(int channel, int value)
{
    return allBus(ChSendMixBus1Pan, DawSendMixBus1Bal, MasterMixBus1Bal, channel, value);
}

bool BaseStrip::linkedControls(ControlType type, int strip, int value, int mix)
{
    IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
    if (type != CONTROL_FADER || strip < 0 || strip > 27 || mix < 0 || mix > 3 || !mem ||
        NS_ZQUtilities::getKeyboardState() != (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    // Mix 2 gives ChSendMixBus1Level + 2, so the level items of the four mixes must keep
    // consecutive ids.
    mem->SetPrmAllCh(static_cast<uint16_t>(ChSendMixBus1Level + mix), static_cast<uint32_t>(value), true);
    return true;
}
