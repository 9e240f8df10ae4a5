/*
 * Hosts the channel strip's effect, storage and editor in a Qt widget and ties them to the memory
 * API and the meter service. The constructor wires the three together and opens the editor;
 * setMemAPI then fetches the service, and setCh requests its meters and moves the observers to the
 * new channel. Incoming meter values are scaled to 0..1 and put in the effect's VU buffer, while a
 * change of the selected spot data refreshes the editor directly.
 */
#include "HmxChannelStripEditor.h"

#include "ChannelStripLibClasses.h"
#include "ChannelStripPixmaps.h"

#include "HmxEditor/HmxObservers.h"

#include "ItemIds.h"
#include "ZQ_DoDevaz/Channel_Strip.h"
#include "framework/model/YVuBuffer.h"

#include <vector>

namespace {

// Address 94 first, so that the morph does not overwrite what follows.
std::vector<int> boundAddresses()
{
    std::vector<int> a{FxMorphValue};
    for (int id = FxCompBypass; id <= FxCompScQual; ++id)
        a.push_back(id);
    for (int id = FxEqBypass; id <= FxEqPeqGain; ++id)
        a.push_back(id);
    return a;
}

std::vector<int> allAddresses()
{
    std::vector<int> a;
    for (int id = FxCompBypass; id <= FxEqPeqGain; ++id)
        a.push_back(id);
    a.push_back(MorphSystemName);
    return a;
}

}  // namespace

HmxChannelStripEditor::HmxChannelStripEditor(QWidget* parent) : HmxEditor(parent)
{
    auto* effect = new ChannelStripLibEffect(&wrapper());
    auto* storage = new ChannelStripLibStorage;
    auto* editor = new ChannelStripLibGui(&wrapper());
    storage->SetBitmapInfoList(kChannelStripPixmaps);
    attach(effect, storage, editor);

    QRP_ParameterDefine defines[kDD_NumParams];
    ChannelStripParameterDefines(defines);
    effect->SetChannels(2, 2);
    effect->DoSetParameterStorage(storage, defines, ProgramDefault, 1, kDD_NumParams);
    // Three slots, the ones meterChanged fills: 0, 1 and 2.
    effect->DoCreateVuBuffer(3);
    effect->DoCreateMidiEvent();
    effect->DoSetPluginCore(new Channel_Strip(effect));

    editor->SetEditorProperty_NumChannels(2);
    // Opened before its size is asked for, since that size goes to qrpInit.
    editor->DoOpen(YPoint{0, 0});
    long width = 0, height = 0;
    editor->GetSize(width, height);
    qrpInit(int(width), int(height));
    mMeterObserver = new MeterObserver(this);
}

HmxChannelStripEditor::~HmxChannelStripEditor()
{
    // The meter request is cancelled before the observer is deleted, so that the service is not
    // left with a dangling pointer.
    qrpTerm();
    unbind(allAddresses(), mChannel);
    if (mService) {
        mService->CancelMeter(mMeterObserver);
        mService->Release();
        mService = nullptr;
    }
    delete mMeterObserver;
    mMeterObserver = nullptr;
}

void HmxChannelStripEditor::setMemAPI(IZQMemAPI* api)
{
    // The old service is cancelled and released before another is fetched; a null api leaves none.
    // Fetching requests no meters: that happens in setCh.
    HmxEditor::setMemAPI(api);
    if (mService) {
        mService->CancelMeter(mMeterObserver);
        mService->Release();
        mService = nullptr;
    }
    if (api)
        MeterObserver::GetModelService(api, &mService);
}

void HmxChannelStripEditor::setCh(int ch)
{
    HmxEditor::setCh(ch);
    if (mService) {
        // The service keeps every request; one registration is enough.
        mService->CancelMeter(mMeterObserver);
        mService->RequestMeter(mMeterObserver);
    }
    if (!mMem || !mStorage || !mObserver)
        return;
    // MorphSystemName is not among boundAddresses(), so its observer is moved by hand: off the
    // previous channel, then onto the new one. The closing call shows the new channel's selection
    // at once.
    unbind({MorphSystemName}, mPreviousChannel);
    rebind(boundAddresses());
    mMem->RegisterObserver(MorphSystemName, uint16_t(mChannel), mObserver);
    InvalidParameterChanged(MorphSystemName, 0);
}

void HmxChannelStripEditor::setStereo(bool stereo)
{
    // The storage gets the flag first, because ChangeDispEqMeter reads it from there.
    mStereo = stereo;
    if (mStorage)
        mStorage->SetStereo(stereo);
    if (auto* editor = dynamic_cast<YChannel_StripEditor*>(mEditor))
        editor->ChangeDispEqMeter();
    update();
}

void HmxChannelStripEditor::InvalidParameterChanged(int address, int value)
{
    if (address != MorphSystemName) {
        HmxEditor::InvalidParameterChanged(address, value);
        return;
    }
    YGuiEditor* editor = nullptr;
    // Falls back on mEditor when the wrapper does not supply an editor.
    if (!wrapper().QRP_GetEditorProperty(kQRP_EditorProperty_Editor, &editor))
        editor = mEditor;
    if (auto* strip = dynamic_cast<YChannel_StripEditor*>(editor)) {
        strip->ChangeSelectFBLData();
        strip->WantUpdate(true);
    }
}

// Full scale is 8191; anything above is held at 1.0, so 9000 gives 1.0.
float HmxChannelStripEditor::EqMeterToQRPMeter(uint32_t value) { return value > 8191 ? 1.0f : float(value) / 8191.0f; }

// Keeps the low 13 bits instead of clamping: 9000 becomes 808, about 0.1.
float HmxChannelStripEditor::GrMeterToQRPMeter(uint32_t value) { return float(value & 0x1FFF) / 8191.0f; }

void HmxChannelStripEditor::meterChanged(const uint32_t* values, uint32_t count)
{
    YVuBuffer* vu = nullptr;
    if (mEffect)
        mEffect->GetEffectProperty(kQRP_EffectProperty_VuBuffer, &vu);
    const int ch = mChannel;
    // Stereo rounds down to the even channel of the pair. Channel 5 in stereo gives b = 4, left
    // 88, right 90 and needed 91; in mono, left is 90. The gr index stays with the channel itself,
    // 74 in both cases.
    const int b = mStereo ? (ch & ~1) : ch;
    const uint32_t gr = uint32_t(64 + 2 * ch);
    const uint32_t left = uint32_t(80 + 2 * b);
    const uint32_t right = uint32_t(82 + 2 * b);
    const uint32_t needed = (mStereo ? right : left) + 1;
    // A negative channel would wrap to a huge unsigned index, hence the test on ch. A block too
    // short for the highest index leaves the VU buffer as it was, but still reaches the base
    // class.
    if (vu && values && ch >= 0 && count > gr && count >= needed) {
        vu->SetValue(0, GrMeterToQRPMeter(values[gr]), 0);
        vu->SetValue(1, EqMeterToQRPMeter(values[left]), 0);
        vu->SetValue(2, mStereo ? EqMeterToQRPMeter(values[right]) : 0.0f, 0);
        vu->Update();
    }
    HmxEditor::meterChanged(values, count);
}

void HmxChannelStripEditor::focusInEvent(QFocusEvent*)
{
    if (mEditor)
        mEditor->DoActivate();
}

void HmxChannelStripEditor::focusOutEvent(QFocusEvent*)
{
    if (mEditor)
        mEditor->DoDeactivate();
}
