/*
 * Creates the channel-strip editor widget and reports the class id, mono or stereo, that matches
 * it.
 */
#include "ChannelStrip.h"

#include "HmxChannelStripEditor.h"

#include "PaneClassIds.h"
#include "PresetClasses.h"

ChannelStrip::ChannelStrip()
    : mMonoUid(Ostrel::kChannelStripMonoComponentId), mStereoUid(Ostrel::kChannelStripStereoComponentId)
{
}

const Ostrel::FUID& ChannelStrip::uid()
{
    // Read from the live editor on each call, so the id follows setStereo; with no editor the cast
    // gives null and mono is returned.
    auto* strip = qobject_cast<HmxChannelStripEditor*>(mEditor.data());
    return strip && strip->stereo() ? mStereoUid : mMonoUid;
}

void ChannelStrip::loadUids(std::vector<Ostrel::FUID>& uids)
{
    // Presets of either width, the mono class first.
    for (const Ostrel::FUID& id : Ostrel::loadablePresetClasses(mMonoUid))
        uids.push_back(id);
}

HmxEditor* ChannelStrip::makeEditor(QWidget* parent) { return new HmxChannelStripEditor(parent); }
