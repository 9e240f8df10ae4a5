#include "MixerTracks.h"

#include "ThreadRule.h"

#include <algorithm>

namespace stavio {

MixerTracks::MixerTracks(PortRegistry* p, UpdateHandler* u, AudioDeviceManager* a)
    : ports(p), updates(u), audio(a), mixer(new Node("QPX Mixer", "MixerDevice")),
      channelsNode(new Node("Channels", "Folder"))
{
    mixer->addChild(channelsNode);
}

MixerTracks::~MixerTracks()
{
    channelsNode->release();
    mixer->release();
}

Channel* MixerTracks::findChannel(const std::string& n, bool input) const
{
    for (int32 i = 0; i < channelsNode->countChildren(); ++i) {
        auto* c = dynamic_cast<Channel*>(static_cast<Node*>(channelsNode->getChild(i)));
        if (c && c->isInput() == input && toUtf8(c->getTitle()) == n)
            return c;
    }
    return nullptr;
}

void MixerTracks::syncChannels()
{
    // Channels of tracks that stay keep their object: extensions know them.
    std::vector<IPtr<Channel>> keep;
    for (const TrackConfig& t : tracks) {
        IPtr<Channel> c(findChannel(t.name, t.input));
        if (!c)
            c = IPtr<Channel>(new Channel(toText16(t.name), t.input, ports), false);
        std::vector<Text16> names;
        for (auto& p : t.ports)
            names.push_back(toText16(p));
        c->setPortNames(names);
        keep.push_back(c);
    }
    while (channelsNode->countChildren() > 0) {
        auto* c = static_cast<Node*>(channelsNode->getChild(channelsNode->countChildren() - 1));
        bool stays = std::any_of(keep.begin(), keep.end(), [&](const IPtr<Channel>& k) { return k.get() == c; });
        if (!stays)
            if (auto* ch = dynamic_cast<Channel*>(c))
                ch->removeSubController();
        channelsNode->removeChild(c);
    }
    for (auto& c : keep)
        channelsNode->addChild(c.get());
}

void MixerTracks::changedByUser()
{
    if (edited)
        edited(tracks);
    updates->triggerUpdates(mixer, kChannelsChanged);
}

void MixerTracks::setTracks(const std::vector<TrackConfig>& t)
{
    ZQ_EXPECT_MAIN_THREAD();
    tracks = t;
    syncChannels();
    updates->triggerUpdates(mixer, kChannelsChanged);
}

bool MixerTracks::addTrack(const TrackConfig& track)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (track.name.empty() || track.ports.empty() || track.ports.size() > 2 || findChannel(track.name, track.input))
        return false;
    tracks.push_back(track);
    syncChannels();
    changedByUser();
    std::vector<IPort*> used;
    for (auto& n : track.ports)
        if (IPort* p = ports->findPort(toText16(n).c_str(), track.input))
            used.push_back(p);
    ports->reportChanged(used);
    return true;
}

bool MixerTracks::removeTrack(const std::string& n, bool input)
{
    ZQ_EXPECT_MAIN_THREAD();
    auto it = std::find_if(tracks.begin(), tracks.end(), [&](const TrackConfig& t) { return t.name == n && t.input == input; });
    if (it == tracks.end())
        return false;
    std::vector<IPort*> used;
    for (auto& pn : it->ports)
        if (IPort* p = ports->findPort(toText16(pn).c_str(), input))
            used.push_back(p);
    tracks.erase(it);
    syncChannels();
    changedByUser();
    ports->reportChanged(used);
    return true;
}

bool MixerTracks::assignTrackPorts(const std::string& n, bool input, const std::vector<std::string>& newPorts)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (newPorts.empty() || newPorts.size() > 2)
        return false;
    auto it = std::find_if(tracks.begin(), tracks.end(), [&](const TrackConfig& t) { return t.name == n && t.input == input; });
    if (it == tracks.end())
        return false;
    std::vector<IPort*> touched;
    for (const std::vector<std::string>* list : {static_cast<const std::vector<std::string>*>(&it->ports), &newPorts})
        for (auto& pn : *list)
            if (IPort* p = ports->findPort(toText16(pn).c_str(), input))
                if (!std::count(touched.begin(), touched.end(), p))
                    touched.push_back(p);
    it->ports = newPorts;
    syncChannels();
    changedByUser();
    ports->reportChanged(touched);
    return true;
}

std::vector<TrackConfig> MixerTracks::defaultTracks() const
{
    std::vector<TrackConfig> t;
    std::vector<std::string> in, out;
    for (int32 i = 0; i < ports->countPorts(); ++i) {
        IPort* p = ports->getPort(i);
        (p->isInput() ? in : out).push_back(toUtf8(p->getName()));
    }
    if (in.size() >= 2)
        t.push_back({"Audio 1", true, {in[0], in[1]}});
    if (out.size() >= 2)
        t.push_back({"Main", false, {out[0], out[1]}});
    return t;
}

void MixerTracks::refreshPorts(bool formatChanged)
{
    const AudioDriver* d = audio->current();
    std::vector<PortRegistry::PortSpec> specs;
    if (d && d->ports)
        specs = d->ports(audio->getSampleRate(), audio->getDigitalMode());
    ports->setSystemPorts(specs, formatChanged);
}

} // namespace stavio
