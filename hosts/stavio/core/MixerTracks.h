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
    // or a name, side and port list the mixer cannot take (one port, or two
    // different ones).
    bool addTrack(const TrackConfig& track);
    bool removeTrack(const std::string& name, bool input);
    // An input track is moved onto no input another input track uses (that
    // track's insert and values stay its own): refused, and `why` (when
    // given) names the port and the track.
    bool assignTrackPorts(const std::string& name, bool input, const std::vector<std::string>& ports,
                          std::string* why = nullptr);
    // The input track other than `name` that uses `port`, else empty.
    std::string inputTrackOn(const std::string& port, const std::string& name) const;
    // What refuses a move onto a port another input track uses.
    static std::string portTakenText(const std::string& port, const std::string& track);
    // Told the tracks after each user edit (the current project keeps them).
    std::function<void(const std::vector<TrackConfig>&)> edited;
    // Told the tracks after they followed another audio device: the
    // project keeps them, unchanged (the device is a setting of the host).
    std::function<void(const std::vector<TrackConfig>&)> followed;

    // The tracks of a project being activated.
    void setTracks(const std::vector<TrackConfig>& tracks);
    // One stereo input and the main output on the first system ports.
    std::vector<TrackConfig> defaultTracks() const;
    // The system ports of the audio device now. When the audio device
    // changed, the tracks go to the new device's ports by position (the
    // second input of the old device becomes the second input of the new
    // one); a track keeps its ports when one of them has no place on the
    // new device (or was none of the old one's). Told through followed.
    void refreshPorts(bool formatChanged);

    // The name Add Track proposes: "Audio N", one past the highest such
    // number the tracks use.
    std::string nextTrackName() const;
    // Why the input track has no pane, and what a person can do about it
    // (the menu entries that change it); for a track with a pane, empty.
    std::string whyNoPane(const std::string& track) const;

private:
    void syncChannels();
    void changedByUser();
    // The registry's system ports of one direction, in its order.
    std::vector<std::string> portNames(bool input) const;

    PortRegistry* ports;
    UpdateHandler* updates;
    AudioDeviceManager* audio;
    Node* mixer;
    Node* channelsNode;
    std::vector<TrackConfig> tracks;
    std::string portsDriver;  // whose ports the registry holds
};

} // namespace stavio
