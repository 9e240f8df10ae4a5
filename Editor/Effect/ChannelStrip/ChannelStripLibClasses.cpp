/*
 * Adapts the channel strip's effect, storage and editor to the library. The effect has the base
 * class build its state chunk in memory and passes on only the converted form. The editor reads
 * the storage's stereo flag and redraws background, level meters and cover to match, so the flag
 * must be set before ChangeDispEqMeter is called.
 */
#include "ChannelStripLibClasses.h"

#include "ZQ_DoDevaz/ChunkForm.h"
#include "HmxEditor/M7QIndexLists.h"

#include "ItemIds.h"
#include "ZQ_DoDevaz/editor/YHMX_Controls.h"
#include "framework/model/YStream.h"

#include <cstring>
#include <vector>



// --- effect ---

void ChannelStripLibEffect::SetParameter(long index, float value)
{
    // Goes straight to YOldEffect, past YChannel_StripEffect, which keeps the section bypasses
    // uncoupled; the morph change therefore has to be passed on by hand below.
    YOldEffect::SetParameter(index, value);
    if (index == kDD_Morph)
        MorphParamChanged(kDD_Morph, value);
}

long ChannelStripLibEffect::GetChunkSize()
{
    // A dry run of GetChunk into a counting stream, so the size reported is that of the converted
    // chunk and not of the base class's.
    YNullStream counter;
    GetChunk(counter);
    return counter.GetLength();
}

void ChannelStripLibEffect::GetChunk(YStream& stream)
{
    // The base class's chunk has to fit these 1024 bytes. If the conversion fails, nothing is
    // written to the stream.
    unsigned char buffer[1024];
    YMemoryStream plugin(buffer, sizeof buffer, 0);
    YChannel_StripEffect::GetChunk(plugin);
    std::vector<uint8_t> library;
    if (ChunkForm::toLibrary(buffer, size_t(plugin.GetLength()), library))
        stream.Write(library.data(), long(library.size()));
}

// --- storage ---

ChannelStripLibStorage::ChannelStripLibStorage() : HmxDeviceStorage<YChannel_StripStorage>(kChannelStripLibIndexList)
{
}

void ChannelStripLibStorage::RegisterMemObserver(IZQMemAPI* api, uint16_t channel, IMemObserver* observer)
{
    if (api && observer)
        api->RegisterObserver(MorphSystemName, channel, observer);
}

void ChannelStripLibStorage::UnregisterMemObserver(IZQMemAPI* api, uint16_t channel, IMemObserver* observer)
{
    if (api && observer)
        api->UnregisterObserver(MorphSystemName, channel, observer);
}

// --- editor ---

const char* ChannelStripLibGui::StereoBackgroundName() const
{
    // A missing storage, or one without HmxStorageAccess, counts as mono.
    auto* storage = dynamic_cast<const HmxStorageAccess*>(
        const_cast<ChannelStripLibGui*>(this)->GetParameterStorage());
    return storage && storage->GetStereo() ? "fbcs_bak.png" : "MONO_fbcs_bak.png";
}

void ChannelStripLibGui::ChangeDispEqMeter()
{
    if (!GetParameterStorage())
        return;
    const char* name = StereoBackgroundName();
    const bool stereo = std::strcmp(name, "fbcs_bak.png") == 0;
    for (YControl* c : GetAllControls()) {
        if (auto* picture = dynamic_cast<YHMX_BitmapPicture*>(c)) {
            YBitmap* bitmap = picture->GetBitmap();
            const char* shown = bitmap ? bitmap->GetResourceName() : nullptr;
            // Either background matches, so switching works in both directions; other pictures
            // keep their bitmap.
            if (shown && (std::strcmp(shown, "fbcs_bak.png") == 0 || std::strcmp(shown, "MONO_fbcs_bak.png") == 0))
                picture->SetBackBitmap(GetBitmap(name), kQRP_Point00);
        }
    }
    YControl* left = FindLevelMeter(1);
    YControl* right = FindLevelMeter(2);
    // Mono moves the single meter 8 pixels right, from 504 to 512, at the same width of 5.
    if (left)
        left->SetSize(stereo ? YRect{504, 59, 509, 131} : YRect{512, 59, 517, 131});
    if (right)
        stereo ? right->Show() : right->Hide();
    if (YControl* cover = FindControl(kCS_Tag_MeterCover))
        stereo ? cover->Hide() : cover->Show();
    WantUpdate(true);
}
