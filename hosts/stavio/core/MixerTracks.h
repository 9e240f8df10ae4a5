// The host's mixer: the "QPX Mixer" device with its channels, the tracks it
// has now and the system ports they use. Channels of tracks that stay keep
// their objects (the extensions know them); every change of the tracks is
// announced to the mixer's dependents.
#pragma once

#include "Mixer.h"
#include "Projects.h"

#include <functional>
#include <string>
#include <vector>

namespace stavio {

// [main thread] all methods.
class MixerTracks {
public:
    MixerTracks(PortRegistry* ports, UpdateHandler* updates, AudioDeviceManager* audio);
    ~MixerTracks();
    MixerTracks(const MixerTracks&) = delete;
    MixerTracks& operator=(const MixerTracks&) = delete;

    Node* getMixerDevice() const { return mixer; }
    Node* getChannelsNode() const { return channelsNode; }
    const std::vector<TrackConfig>& getTracks() const { return tracks; }
    Channel* findChannel(const std::string& name, bool input) const;

    // A user's edits; false (nothing changed) for a track that is not there,
    // or a name, side and port list the mixer cannot take.
    bool addTrack(const TrackConfig& track);
    bool removeTrack(const std::string& name, bool input);
    bool assignTrackPorts(const std::string& name, bool input, const std::vector<std::string>& ports);
    // Told the tracks after each user edit (the current project keeps them).
    std::function<void(const std::vector<TrackConfig>&)> edited;

    // The tracks of a project being activated.
    void setTracks(const std::vector<TrackConfig>& tracks);
    // One stereo input and the main output on the first system ports.
    std::vector<TrackConfig> defaultTracks() const;
    // The system ports of the audio device now.
    void refreshPorts(bool formatChanged);

private:
    void syncChannels();
    void changedByUser();

    PortRegistry* ports;
    UpdateHandler* updates;
    AudioDeviceManager* audio;
    Node* mixer;
    Node* channelsNode;
    std::vector<TrackConfig> tracks;
};

} // namespace stavio
