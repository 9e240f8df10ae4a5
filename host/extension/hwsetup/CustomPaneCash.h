// The pane settings of the host's input channels (insert, drive, morph, the
// channel strip with its spot data, an open editor) and the open reverb
// editor: kept across a rebuild of the channel list in an in-memory cache,
// captured into the project's stored settings, and sent from a recalled
// project to the interface in one scene transfer.
#pragma once

#include "HWSetupCash.h"
#include "PanesParts.h"

#include <set>
#include <string>
#include <vector>

namespace Ostrel {

class HWSetupParts;
class XQF_ZVM;

// One input channel's pane at caching time.
struct tagINBus {
    char8 hostName[kCashTextSize];
    char8 portNames[2][kCashTextSize];
    int32 editInsert;
    int32 insertMode;
    int32 drive;
    int32 morph;
    int32 stripValues[19];
    char8 morphName[kMorphTableNameSize];
    uint8 morphBlock[kMorphPresetSize];
};

// A device whose reverb editor was open at caching time.
struct tagAurelXBtnInfo {
    uint64 key;
    int32 open;
    int32 values[11];  // FxRevTime .. FxRevLowFreq
};

// [main thread] all methods; the cache passes run under the track-parameter
// lock.
class CustomPaneCash : public IPaneCash {
public:
    CustomPaneCash(XQF_ZVM* service, HWSetupParts* owner, PanesParts* panes);
    ~CustomPaneCash() override;
    CustomPaneCash(const CustomPaneCash&) = delete;
    CustomPaneCash& operator=(const CustomPaneCash&) = delete;

    // IPaneCash
    void cacheCustomCStripPlugin() override;
    void RecallCustomCStripPlugin() override;
    void refreshCustomCStripPlugin() override;
    void keepMovedChannel(const CCustomPanData* rec) override;
    void dropMovedChannels() override { moved.clear(); }

    void removeCustomCStripPlugin();
    void SetCustomAurelXParameters(const tagAurelXBtnInfo* record);
    void closeCustomPanePlugin();

    // The record of the host input channel whose ports are the stored ones.
    CCustomPanData* GetEqualInputChannel(const tagCustomPaneCash* stored);
    bool storedStrip(const CCustomPanData* rec, IZQMemAPI* memory, uint16 block) override;
    // A project's stored panes to the interface, all or nothing.
    void SetCustomPaneParams(HWSetupCash* set);
    void SetCustomPaneParams2MemAPI(IZQMemAPI* memory, uint16 channel, const tagCustomPaneCash* pane,
                                    const CCustomPanData* record);
    // Re-opens the editors the active project's stored settings name.
    void RecallCustomPaneQPXPlugin();
    // The device's panes, in list order, for the project's stored settings.
    void captureInputBuses(CkNetDevInfo* device, std::vector<tagCustomPaneCash*>& out);

    size_t countInputBuses() const { return inputBuses.size(); }
    size_t countReverbButtons() const { return reverbButtons.size(); }

private:
    bool channelPorts(IDevice* channel, std::string names[2], int32& count);
    // The pane's and its strip's settings of an installed record.
    void capturePane(const CCustomPanData* rec, tagCustomPaneCash& pane);
    // Moved tracks that have their pane again get their settings on their
    // new inputs.
    void applyMovedChannels();
    // Stored inputs that found no channel at the recall get their settings
    // once their ports are back with a pane.
    void applyWaitingBuses();
    // The cache entry of the host's current project, or null.
    HWSetupCash* currentEntry();

    struct MovedChannel {
        IDevice* channel;  // not counted; matched against the records only
        tagCustomPaneCash pane;
    };
    std::vector<MovedChannel> moved;

    XQF_ZVM* service;
    HWSetupParts* owner;
    // Said once a run: a track name longer than the stored field (cut).
    void tellNameCut(const char8* name);
    std::set<std::string> namesCut;
    PanesParts* panes;
    std::vector<tagINBus*> inputBuses;
    std::vector<tagAurelXBtnInfo*> reverbButtons;
};

} // namespace Ostrel
