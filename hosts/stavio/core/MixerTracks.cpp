/*
 * Keeps the list of tracks and mirrors it as channels under a mixer node that extensions can walk.
 * An edit changes the list first, then rebuilds the channels, then tells the edit callback and the
 * mixer's dependents, and last reports the touched ports to the registry. When the audio driver
 * changes, the system ports are replaced and tracks move to the ports at the same positions. The
 * remaining methods look up free ports and names, or put into words why a track has no pane.
 */
#include "MixerTracks.h"

#include "ThreadRule.h"

#include <algorithm>

namespace stavio {

MixerTracks::MixerTracks(PortRegistry* p, UpdateHandler* u, AudioDeviceManager* a)
    : ports(p), updates(u), audio(a), mixer(new Node("QPX Mixer", "MixerDevice")),
      channelsNode(new Node("Channels", "Folder"))
{
    // The mixer takes its own reference to the folder node; the one from its creation stays with
    // this object until the destructor.
    mixer->addChild(channelsNode);
}

MixerTracks::~MixerTracks()
{
    channelsNode->release();
    mixer->release();
}

// An input and an output track may have the same name, so both name and direction must match. The
// pointer is borrowed; a caller that keeps it past a rebuild needs its own reference.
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
    // keep holds references, so a channel survives being taken out of the tree below. New ports
    // are set on a kept channel too, so moving a track does not replace its object.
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
    // The folder is emptied from the back and refilled, which puts the channels in the order of
    // the track list. A channel whose track is gone gives up its controller before it leaves the
    // tree.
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

// For edits made through this class's methods. The channels must already match the list, since
// dependents may read them during the call.
void MixerTracks::changedByUser()
{
    if (edited)
        edited(tracks);
    updates->triggerUpdates(mixer, kChannelsChanged);
}

void MixerTracks::setTracks(const std::vector<TrackConfig>& t)
{
    ZQ_EXPECT_MAIN_THREAD();
    // The list is taken as given, and the edit callback is not called.
    tracks = t;
    syncChannels();
    updates->triggerUpdates(mixer, kChannelsChanged);
}

namespace {

// One port, or two different ones.
bool portsTakeable(const std::vector<std::string>& ports)
{
    return !ports.empty() && ports.size() <= 2 && (ports.size() == 1 || ports[0] != ports[1]);
}

} // namespace

bool MixerTracks::addTrack(const TrackConfig& track)
{
    ZQ_EXPECT_MAIN_THREAD();
    // A refused track leaves the list and channels untouched.
    if (track.name.empty() || !portsTakeable(track.ports) || findChannel(track.name, track.input))
        return false;
    tracks.push_back(track);
    syncChannels();
    changedByUser();
    // A track may name ports the current driver does not offer; those are skipped here but stay in
    // the track.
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
    // Collected before the erase, which invalidates the iterator and drops the port names.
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

std::string MixerTracks::inputTrackOn(const std::string& port, const std::string& name) const
{
    // Only inputs are searched: output tracks may share a port. The track called name is passed
    // over, so it does not block its own ports.
    for (const TrackConfig& t : tracks)
        if (t.input && t.name != name && std::find(t.ports.begin(), t.ports.end(), port) != t.ports.end())
            return t.name;
    return std::string();
}

std::string MixerTracks::portTakenText(const std::string& port, const std::string& track)
{
    return "The port \"" + port + "\" is used by the track \"" + track + "\": choose another port.";
}

bool MixerTracks::assignTrackPorts(const std::string& n, bool input, const std::vector<std::string>& newPorts,
                                   std::string* why)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (!portsTakeable(newPorts))
        return false;
    auto it = std::find_if(tracks.begin(), tracks.end(), [&](const TrackConfig& t) { return t.name == n && t.input == input; });
    if (it == tracks.end())
        return false;
    // The extension would give the port's channel to the moved track and
    // reset it: the other track's strip and values would go.
    for (const std::string& port : newPorts) {
        const std::string other = input ? inputTrackOn(port, n) : std::string();
        if (!other.empty()) {
            if (why)
                *why = portTakenText(port, other);
            return false;
        }
    }
    // Old and new ports are both reported, each once, and the old ones must be gathered before the
    // list is overwritten. A move from ports 1 and 2 to 2 and 3 reports three ports.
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
    // A direction with fewer than two ports gets no default track.
    if (in.size() >= 2)
        t.push_back({"Audio 1", true, {in[0], in[1]}});
    if (out.size() >= 2)
        t.push_back({"Main", false, {out[0], out[1]}});
    return t;
}

std::vector<std::string> MixerTracks::portNames(bool input) const
{
    std::vector<std::string> names;
    for (int32 i = 0; i < ports->countPorts(); ++i) {
        IPort* p = ports->getPort(i);
        if (p && p->isInput() == input)
            names.push_back(toUtf8(p->getName()));
    }
    return names;
}

void MixerTracks::refreshPorts(bool formatChanged)
{
    const AudioDriver* d = audio->current();
    std::vector<PortRegistry::PortSpec> specs;
    if (d && d->ports)
        specs = d->ports(audio->getSampleRate(), audio->getDigitalMode());
    const std::string driver = d ? d->name : std::string();
    std::vector<TrackConfig> moved = tracks;
    // At the first call no earlier driver is known, so the tracks keep their ports as stored. A
    // change of rate or digital mode under the same driver moves nothing either.
    if (!portsDriver.empty() && driver != portsDriver) {
        for (TrackConfig& t : moved) {
            // Read from the registry while it still holds the old driver's ports; after
            // setSystemPorts the old positions would be lost.
            const std::vector<std::string> before = portNames(t.input);
            std::vector<std::string> after;
            for (const PortRegistry::PortSpec& p : specs)
                if (p.input == t.input)
                    after.push_back(toUtf8(p.name));
            std::vector<std::string> now;
            for (const std::string& port : t.ports) {
                // A track on the third and fourth inputs has positions 2 and 3 and gets after[2]
                // and after[3]. If the new driver has only two inputs, the loop stops at once.
                const size_t at = size_t(std::find(before.begin(), before.end(), port) - before.begin());
                if (at >= before.size() || at >= after.size())
                    break;
                now.push_back(after[at]);
            }
            // Either the whole track moves or none of it. A track left behind keeps its old port
            // names, which can match again when the earlier driver comes back.
            if (now.size() == t.ports.size())
                t.ports = now;
        }
    }
    portsDriver = driver;
    ports->setSystemPorts(specs, formatChanged);
    // Runs after the registry has the new ports, so listeners that look up the moved names can
    // find them.
    if (moved != tracks) {
        tracks = moved;
        syncChannels();
        if (followed)
            followed(tracks);
        updates->triggerUpdates(mixer, kChannelsChanged);
    }
}

std::string MixerTracks::nextTrackName() const
{
    long highest = 0;
    for (const TrackConfig& t : tracks) {
        // The limit of 15 characters leaves at most nine digits, which fit a long even where it
        // has 32 bits, so stol cannot overflow.
        if (t.name.compare(0, 6, "Audio ") != 0 || t.name.size() == 6 || t.name.size() > 15)
            continue;
        const std::string digits = t.name.substr(6);
        if (digits.find_first_not_of("0123456789") == std::string::npos)
            highest = std::max(highest, std::stol(digits));
    }
    // Gaps are not filled: "Audio 2" and "Audio 7" give "Audio 8". With no such name the result is
    // "Audio 1".
    return "Audio " + std::to_string(highest + 1);
}

// Assumes the caller already found that the track has no pane, and returns the first reason that
// fits. The port test must come first, because the pair test needs valid positions.
std::string MixerTracks::whyNoPane(const std::string& name) const
{
    auto it = std::find_if(tracks.begin(), tracks.end(), [&](const TrackConfig& t) { return t.name == name && t.input; });
    if (it == tracks.end())
        return "there is no input track \"" + name + "\"";
    const std::string device = audio->current() ? audio->current()->name : std::string("(none)");
    const std::string has = "the track \"" + name + "\" has no pane: ";
    const std::string move = "give it other ports with Tracks > Move Track to Other Ports";
    const std::vector<std::string> inputs = portNames(true);
    std::vector<size_t> at;
    for (const std::string& port : it->ports) {
        at.push_back(size_t(std::find(inputs.begin(), inputs.end(), port) - inputs.begin()));
        if (at.back() >= inputs.size())
            return has + "its port \"" + port + "\" is not one of the audio device \"" + device +
                   "\"; choose that device in Devices > Audio Device, or " + move;
    }
    // Positions count from 0, so a pair starts at an even one: 2 and 3 pass, 1 and 2 fail, and so
    // do 3 and 2 in swapped order. A track with one port skips this test.
    if (at.size() == 2 && (at[0] % 2 != 0 || at[1] != at[0] + 1))
        return has + "its two ports are not a left and right pair (inputs 1 and 2, 3 and 4...); " + move;
    // Only tracks earlier in the list are searched, since the earlier one has the port's pane.
    for (auto t = tracks.begin(); t != it; ++t) {
        if (!t->input)
            continue;
        for (const std::string& port : it->ports)
            if (std::find(t->ports.begin(), t->ports.end(), port) != t->ports.end())
                return has + "it shares the port \"" + port + "\" with the track \"" + t->name +
                       "\" above it, whose pane that port has; " + move;
    }
    // Left when the ports exist, pair up and are not shared with an earlier track.
    return has + "no extension serves the ports of the audio device \"" + device +
           "\" now; choose another device in Devices > Audio Device, or " + move;
}

} // namespace stavio
