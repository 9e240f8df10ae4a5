// The panes of the mixer's input tracks, as a DAW's mixer shows them: one
// window per track, built from the host's own pane description and bound by
// value name to the controller an extension installed on the track's
// channel (the insert, phase, high-pass filter, reverb send and the button
// that opens the inserted effect's editor). A window follows its track: it
// closes when the track or its controller goes, and is built again for a
// new controller; one that closed because its controller went (the device
// was unplugged) opens again when the track gets a controller back. The
// panes belong to the current project: they all close with it.
#pragma once

#include "Gui.h"
#include "HostLog.h"
#include "MixerTracks.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stavio {

// [main thread] all methods.
class TrackPanes {
public:
    TrackPanes(WindowRegistry& windows, MixerTracks& mixer, HostLog& log);
    ~TrackPanes();
    TrackPanes(const TrackPanes&) = delete;
    TrackPanes& operator=(const TrackPanes&) = delete;

    // The host's pane description (a window "InputChannelPane").
    static const char* description();

    // Opens the pane of the input track (or brings it to the front); false
    // with the reason when the track has none.
    bool open(const std::string& track, std::string& error);
    // The track's pane window while it is open, else null.
    Window* findOpen(const std::string& track) const;
    // Closes the windows whose track or controller went, and builds those
    // whose controller was replaced again, or came back for a track whose
    // pane was open when its controller went.
    void follow();
    // Every pane closes, and none is waiting for its controller (the
    // project they belong to goes).
    void closeAll();
    // The tracks whose panes are open, or closed only until their
    // controller comes back.
    std::vector<std::string> openTracks() const;
    // These tracks' panes open once their controllers are there (a project
    // saved with them open).
    void openWhenServed(const std::vector<std::string>& tracks);

    // Why an editor may have failed to open (a class no module offers...);
    // empty when nothing is known.
    std::function<std::string()> whyNoEditor;

private:
    struct Pane;
    Pane* bind(const std::string& track, IPlugController* controller);
    void watchEditor(Pane& pane, HostValue::Change change);
    void drop(Pane& pane);
    void openServed(std::vector<std::string>& tracks, bool quietly);

    WindowRegistry& windows;
    MixerTracks& mixer;
    HostLog& log;
    GuiDescription* gui;  // one reference
    std::vector<std::unique_ptr<Pane>> panes;
    // Tracks whose open pane closed because their controller went.
    std::vector<std::string> waiting;
    // Tracks whose panes the project was saved with open, until their
    // controllers come (no rebuild waits on them).
    std::vector<std::string> toOpen;
};

} // namespace stavio
