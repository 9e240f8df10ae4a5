#include "ChannelStrip.h"

#include "HmxChannelStripEditor.h"

#include "PaneClassIds.h"

ChannelStrip::ChannelStrip()
    : mMonoUid(Ostrel::kChannelStripMonoComponentId), mStereoUid(Ostrel::kChannelStripStereoComponentId)
{
}

const Ostrel::FUID& ChannelStrip::uid()
{
    auto* strip = qobject_cast<HmxChannelStripEditor*>(mEditor.data());
    return strip && strip->stereo() ? mStereoUid : mMonoUid;
}

void ChannelStrip::loadUids(std::vector<Ostrel::FUID>& uids)
{
    uids.push_back(mMonoUid);
    uids.push_back(mStereoUid);
}

HmxEditor* ChannelStrip::makeEditor(QWidget* parent) { return new HmxChannelStripEditor(parent); }
