/*
 * Assembles one reverb editor from an effect, a storage and a view, and gives the host the size of
 * the opened view. The reverb type is passed to all three parts and to the processing core. The
 * host follows its channel by rebinding the reverb addresses, and unbinds them when it is
 * destroyed.
 */
#include "HmxReverbEditor.h"

#include "M7QIndexLists.h"
#include "ReverbPixmaps.h"

#include "ItemIds.h"
#include "YSReverbEditor.h"
#include "ZQ_Aurel/AurelParams.h"
#include "ZQ_Aurel/CSReverb.h"
#include "ZQ_Aurel/YSReverbEffect.h"

#include <vector>

namespace {


std::vector<int> boundAddresses()
{
    // Relies on the ids being consecutive: 106 to 116 gives eleven addresses.
    std::vector<int> a;
    for (int id = FxRevTime; id <= FxRevLowFreq; ++id)
        a.push_back(id);
    return a;
}

}  // namespace

ReverbLibStorage::ReverbLibStorage(long type)
    : HmxDeviceStorage<YSReverbStorage>(kReverbLibIndexList, type), mType(type)
{
}

void ReverbLibStorage::SetTempMemAPI(IZQMemAPI* memory)
{
    if (memory)
        memory->SetPrm(FxRevType, 0, uint32_t(mType), 0, 0, true);
}

HmxReverbEditor::HmxReverbEditor(QWidget* parent, long type) : HmxEditor(parent), mType(type)
{
    auto* effect = new YSReverbEffect(&wrapper(), type);
    auto* storage = new ReverbLibStorage(type);
    auto* editor = new YSReverbEditor(&wrapper(), type);
    storage->SetBitmapInfoList(kReverbPixmaps);
    attach(effect, storage, editor);

    effect->SetChannels(2, 2);
    effect->DoSetParameterStorage(storage, QPX_Param, ProgramDefault, kAurel_NumPrograms, kAurel_NumParams);
    effect->DoCreateVuBuffer(0);
    effect->DoCreateMidiEvent();
    effect->DoSetPluginCore(new CSReverb(effect, static_cast<int16_t>(type)));

    // GetSize is asked only after DoOpen, and its result sizes the host.
    editor->DoOpen(YPoint{0, 0});
    long width = 0, height = 0;
    editor->GetSize(width, height);
    qrpInit(int(width), int(height));
}

HmxReverbEditor::~HmxReverbEditor()
{
    qrpTerm();
    unbind(boundAddresses(), mChannel);
}

void HmxReverbEditor::setCh(int ch)
{
    HmxEditor::setCh(ch);
    rebind(boundAddresses());
}
