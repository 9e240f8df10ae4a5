#include "TrackPanes.h"

#include "ThreadRule.h"

#include <algorithm>

namespace stavio {

namespace {

// The pane of an input track: the insert (with its editor), the phase and
// the high-pass filter of the input, and its send to the reverb, each shown
// only when the controller says the track has it.
const char* const kDescription = R"(<description>
  <window name="InputChannelPane" title="Input Channel">
    <if condition="showInserts">
      <combo value="insertMode" label="Insert" items="Off|Post|Pre"/>
      <check value="editInsert" label="Edit Insert"/>
    </if>
    <if condition="showPhaseInvert">
      <check value="phaseInvert" label="Phase Invert"/>
    </if>
    <if condition="showHighPassFilter">
      <check value="highPassFilter" label="High-Pass Filter"/>
    </if>
    <if condition="showReverb">
      <combo value="reverbSend" label="Reverb Send"/>
    </if>
  </window>
</description>)";

const char* const kPaneWindow = "InputChannelPane";
const char* const kEditValue = "editInsert";

} // namespace

struct TrackPanes::Pane {
    std::string track;
    IPlugController* controller = nullptr;  // the window holds it
    IPtr<Window> window;
    IPtr<HostValue> edit;  // the controller's "editInsert", when it has one
    int listener = 0;
    int32 lastEdit = 0;
    bool editorAsked = false;  // a user's edit turned the editor on
    uint64_t openingsBefore = 0;
};

TrackPanes::TrackPanes(WindowRegistry& w, MixerTracks& m, HostLog& l)
    : windows(w), mixer(m), log(l), gui(new GuiDescription(w))
{
    gui->loadDescriptionText(kDescription);
}

TrackPanes::~TrackPanes()
{
    closeAll();
    gui->release();
}

const char* TrackPanes::description()
{
    return kDescription;
}

TrackPanes::Pane* TrackPanes::bind(const std::string& track, IPlugController* controller)
{
    IWindow* created = nullptr;
    if (gui->createWindow(kPaneWindow, controller, &created) != resultOk || !created)
        return nullptr;
    auto pane = std::make_unique<Pane>();
    pane->track = track;
    pane->controller = controller;
    pane->window = IPtr<Window>(static_cast<Window*>(created), false);
    pane->window->setTitle(toText16(track).c_str());
    IParameter* p = nullptr;
    if (controller->getParameter(kEditValue, &p) == resultOk && p) {
        pane->edit = IPtr<HostValue>(dynamic_cast<HostValue*>(static_cast<IValue*>(p)));
        if (pane->edit) {
            Pane* raw = pane.get();
            pane->lastEdit = pane->edit->getInt();
            pane->listener = pane->edit->addListener(
                [this, raw](HostValue&, HostValue::Change c, int32) { watchEditor(*raw, c); });
        }
    }
    panes.push_back(std::move(pane));
    return panes.back().get();
}

void TrackPanes::watchEditor(Pane& pane, HostValue::Change change)
{
    HostValue& v = *pane.edit;
    if (change == HostValue::Change::Value) {
        // The controller opens the editor while it is told of the change.
        if (v.getInt() != 0 && pane.lastEdit == 0 && v.isEditing()) {
            pane.editorAsked = true;
            pane.openingsBefore = windows.countOpenings();
        }
        pane.lastEdit = v.getInt();
        return;
    }
    if (change != HostValue::Change::EditEnded || !pane.editorAsked)
        return;
    pane.editorAsked = false;
    if (v.getInt() == 0 || windows.countOpenings() != pane.openingsBefore)
        return;
    const std::string why = whyNoEditor ? whyNoEditor() : std::string();
    const std::string text = "The editor of the track \"" + pane.track + "\" cannot be opened: " +
                             (why.empty() ? "its extension showed no window." : why);
    log.line("editor not opened: " + text);
    // The pane may go while the alert is up: nothing of it is used after.
    if (Presenter* presenter = windows.getPresenter())
        presenter->showAlert(AlertRequest{text, {"OK"}, std::string()});
}

void TrackPanes::drop(Pane& pane)
{
    if (pane.edit && pane.listener)
        pane.edit->removeListener(pane.listener);
    pane.edit = nullptr;
    pane.window->dispose();  // closes it, lets the controller go
}

bool TrackPanes::open(const std::string& track, std::string& error)
{
    ZQ_EXPECT_MAIN_THREAD();
    follow();
    Channel* channel = mixer.findChannel(track, true);
    IPlugController* controller = channel ? channel->getSubController() : nullptr;
    if (!controller) {
        error = channel ? mixer.whyNoPane(track)
                        : "there is no input track \"" + track + "\"";
        return false;
    }
    Pane* pane = nullptr;
    for (auto& p : panes)
        if (p->track == track)
            pane = p.get();
    if (!pane && !(pane = bind(track, controller))) {
        error = "the pane of the track \"" + track + "\" cannot be built";
        return false;
    }
    pane->window->open();
    return true;
}

Window* TrackPanes::findOpen(const std::string& track) const
{
    for (auto& p : panes)
        if (p->track == track && p->window->isOpen())
            return p->window.get();
    return nullptr;
}

void TrackPanes::follow()
{
    ZQ_EXPECT_MAIN_THREAD();
    // The panes rebuilt before are all back (or their tracks gone): the
    // windows closed to rebuild them are replaced by now.
    if (waiting.empty())
        windows.rebuildEnds();
    for (size_t i = 0; i < panes.size();) {
        Pane& p = *panes[i];
        Channel* channel = mixer.findChannel(p.track, true);
        IPlugController* now = channel ? channel->getSubController() : nullptr;
        if (now == p.controller) {
            ++i;
            continue;
        }
        const bool wasOpen = p.window->isOpen();
        const std::string track = p.track;
        std::unique_ptr<Pane> gone = std::move(panes[i]);
        panes.erase(panes.begin() + std::ptrdiff_t(i));
        // The pane of a track that stays is built again: it, and the windows
        // its controller's extension closes as the controller goes, are
        // closed to be rebuilt.
        const bool rebuilt = wasOpen && channel;
        // One built for the new controller shows in the same window: what
        // a person did in it while the host was busy reaches the new one.
        Pane* again = wasOpen && now ? bind(track, now) : nullptr;
        if (again)
            windows.takeOver(*gone->window, *again->window);
        if (rebuilt)
            windows.closingToRebuild(true);
        drop(*gone);
        if (rebuilt)
            windows.closingToRebuild(false);
        if (again) {
            again->window->open();
        } else if (wasOpen && channel && !now) {
            waiting.push_back(track);
        }
    }
    // Panes waiting for their controller, and those the project was saved
    // with open: open once it is there; a track that went waits no more.
    openServed(waiting, false);
    openServed(toOpen, true);
}

void TrackPanes::openServed(std::vector<std::string>& tracks, bool quietly)
{
    for (size_t i = 0; i < tracks.size();) {
        const std::string track = tracks[i];
        Channel* channel = mixer.findChannel(track, true);
        IPlugController* now = channel ? channel->getSubController() : nullptr;
        if (channel && !now) {
            ++i;
            continue;
        }
        tracks.erase(tracks.begin() + std::ptrdiff_t(i));
        if (!now)
            continue;
        Pane* pane = nullptr;
        for (auto& p : panes)
            if (p->track == track)
                pane = p.get();
        if (!pane && !(pane = bind(track, now)))
            continue;
        // Keys a person types elsewhere meanwhile stay there.
        if (quietly)
            pane->window->openQuietly();
        else
            pane->window->open();
    }
}

std::vector<std::string> TrackPanes::openTracks() const
{
    // In the mixer's order, whatever order they opened in.
    std::vector<std::string> open;
    for (const TrackConfig& t : mixer.getTracks()) {
        const auto listed = [&](const std::vector<std::string>& l) {
            return std::find(l.begin(), l.end(), t.name) != l.end();
        };
        if (t.input && (findOpen(t.name) || listed(waiting) || listed(toOpen)))
            open.push_back(t.name);
    }
    return open;
}

void TrackPanes::openWhenServed(const std::vector<std::string>& tracks)
{
    ZQ_EXPECT_MAIN_THREAD();
    for (const std::string& track : tracks)
        if (std::find(toOpen.begin(), toOpen.end(), track) == toOpen.end())
            toOpen.push_back(track);
}

void TrackPanes::closeAll()
{
    waiting.clear();
    toOpen.clear();
    windows.rebuildEnds();
    auto all = std::move(panes);
    panes.clear();
    for (auto& p : all)
        drop(*p);
}

} // namespace stavio
