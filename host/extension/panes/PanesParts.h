// The panes' part of the extension service: the host mixer integration
// (port-change flags, bus rebuilds, the mixer dependency) and the records of
// the host's input channels. Chained behind the hardware-setup part.
#pragma once

#include "ExtensionParts.h"
#include "HostMixer.h"
#include "InputChannelController.h"
#include "PaneRecords.h"

#include <memory>
#include <map>
#include <vector>

namespace Ostrel {

class XQF_ZVM;

// The pane settings cache, kept by the part above: filled before controllers
// are removed, applied after an installation pass.
// [main thread, track-parameter lock held] all methods.
class IPaneCash {
public:
    virtual ~IPaneCash() = default;
    virtual void cacheCustomCStripPlugin() = 0;
    virtual void RecallCustomCStripPlugin() = 0;
    virtual void refreshCustomCStripPlugin() = 0;
    // A track moved to other ports: its pane's settings (and its strip's)
    // are kept for the record's next installation, on the new ports.
    virtual void keepMovedChannel(const CCustomPanData* /*rec*/) {}
    virtual void dropMovedChannels() {}
    // Writes the strip the current project holds for the record's channel
    // into `memory` at `block`; false when it holds none.
    virtual bool storedStrip(const CCustomPanData* /*rec*/, IZQMemAPI* /*memory*/, uint16 /*block*/) { return false; }
};

// The hardware-setup pages' reverb editors, kept by the part above.
// [main thread] all methods.
class IReverbEditors {
public:
    virtual ~IReverbEditors() = default;
    // Opens or closes the reverb editor of the device's page and switches
    // the reverb buttons of the device's panes with it; nothing without a
    // page for the key.
    virtual void openAurelX(uint64 key, bool open) = 0;
    virtual bool isReverbEditorOpen(uint64 key) = 0;
};

// [main thread] all methods except onPortChange.
class PanesParts : public ExtensionParts, private IBusRecords, public IChannelControllerOwner {
public:
    explicit PanesParts(XQF_ZVM* service);
    ~PanesParts() override;

    void create(FUnknown* context, IHostClasses* hostClasses) override;
    void terminateComponent() override;
    void makeInputChannelArray(bool withPanes, bool keep) override;
    void removeInputChannelArray() override;
    void rebuildInputChannelArray() override;
    bool refreshInputChannelArray() override;
    void makeQPXMixerDependency() override;
    void removeQPXMixerDependency() override;
    bool onIdleCheckChangeBus() override;
    // [any host thread] Flags the change for the next idle call.
    void onPortChange(IPort* port, int32 change) override;
    void SetMemAPIToCustomPane(int32 dev, uint16 id, uint16 channel, uint32 value) override;
    void setFsToCustomPlugin() override;
    // The installed panes' channels go paired and linked in the interface's
    // defaults, so the defaults never undo what the panes bound.
    void bindInDefaults(IZQMemAPI* defaults, CkNetDevInfo* dev) override;

    HostMixer* getMixer();
    // Installs or removes the channels' controllers record by record; true
    // when anything changed.
    bool installChannelControllers();
    bool UninstallChannelControllers(CCustomPanData* rec, bool channelGone);
    // Every strip's editor edits not yet delivered go to its processor now
    // (the panes are about to be taken down).
    void deliverStripEdits();
    // Resets the device side of the record's channels: send level to its
    // default, phase and high-pass off (analog inputs), no channel strip.
    void InitInputBus(const CCustomPanData* rec);
    // Whether the channel's ports differ from those it was installed with.
    bool isChangedPortAssign(const CCustomPanData* rec);
    // The index of the first record after index that has a device, when its
    // channel's ports now equal rec's; else 0.
    int32 findEqualBus(int32 index, const CCustomPanData* rec);
    // The cache that keeps pane settings across removal passes; not owned.
    void setPaneCash(IPaneCash* c) { paneCash = c; }
    // The reverb editors the panes open and follow; not owned.
    void setReverbEditors(IReverbEditors* r) { reverbEditors = r; }
    // The channel's pane controller, or null.
    static KorvaneXJInputChannelController* GetChannelController(const CCustomPanData* rec)
    {
        return rec ? static_cast<KorvaneXJInputChannelController*>(rec->controller) : nullptr;
    }

    // IChannelControllerOwner
    // A memory of the panes' own, made on first demand: their value lists
    // take its value texts, which are the ones the mixer shows.
    IZQMemAPI* GetTempMemAPI() override;
    IGuiDescription* getGuiDescription() override { return guiDescription; }
    // The description that holds the editor windows (the hardware-setup
    // window component's); borrowed.
    void setGuiDescription(IGuiDescription* gui) { guiDescription = gui; }
    PaneValues* getPaneValues() override { return &values; }
    CCustomPanData* GetCCustomPanData(KorvaneXJInputChannelController* c) override;
    // The reverb editor of the channel's device: 0 closes it, any other
    // value opens it.
    void openAurelX(int32 open, IIOChannel* channel) override;
    void openHWSetupDialogByTagOfTab(int32) override {}
    void removeChannelController(KorvaneXJInputChannelController*) override {}
    // Held while a recall waits for its last pass or settles.
    bool holdPaneEdit(KorvaneXJInputChannelController* c, int32 tag, int32 value) override;
    void noteStripDelivery(KorvaneXJInputChannelController* c, bool after,
                           const CustomPaneQpxPlugin::Edits& edits) override;
    IZQMemAPI* recalledStrip(KorvaneXJInputChannelController* c, uint16* block) override;
    void stripPlaced(KorvaneXJInputChannelController* c) override;
    bool setHeldPaneEdits() override;
    void dropHeldPaneEdits() override
    {
        heldEdits.clear();
        heldStripEdits.clear();
        heldStripParams.clear();
    }
    // One record per host input channel, in mixer order; those on the
    // interface's own ports carry the device.
    const std::vector<CCustomPanData*>& getRecords() const { return records; }
    PaneValues& getValues() { return values; }

private:
    PortFlags flags();
    // Pair and fader link of the record's channels on its device.
    void bindChannels(const CCustomPanData* rec);
    // The fader link and pairing of the record's first channel.
    static uint32 linkOf(const CCustomPanData* rec) { return rec->firstChannel >= 8 ? 1 : 0; }
    static uint32 pairOf(const CCustomPanData* rec) { return rec->portCount == 2 ? 1 : 0; }
    // The record's device parameters that its pane follows, observed while
    // its controller is installed.
    void observeChannel(bool on, const CCustomPanData* rec);
    // IBusRecords
    int32 countRecords() override { return int32(records.size()); }
    IDevice* recordBus(int32 index) override;
    void rebuildRecords() override;
    void reinstallControllers() override;
    bool reassignRecord(int32 index) override;

    XQF_ZVM* service;
    FUnknown* hostContext = nullptr;  // the service's, not counted
    IPaneCash* paneCash = nullptr;
    IReverbEditors* reverbEditors = nullptr;
    IGuiDescription* guiDescription = nullptr;
    std::unique_ptr<HostMixer> mixer;
    std::vector<CCustomPanData*> records;  // owned; under the track-parameter lock
    // The editors open when the panes went in a rebuild, for the new pane of
    // the same channel, device and ports.
    struct KeptEditor {
        IDevice* channel;  // compared, never used
        CkNetDevInfo* device;
        uint32 ports[3];
        KorvaneXJInputChannelController::KeptEditor editor;
    };
    std::vector<KeptEditor> keptEditors;
    // The channel whose stored strip the panes' memory shows last, and its
    // values as recalled (the strip's items in order).
    IDevice* recalledFor = nullptr;  // compared, never used
    std::vector<uint32> recalledValues;
    // ChPairOnf of an input pair (by its even channel) before a track's pane
    // took it.
    std::map<uint32, uint32> pairBefore;
    // Pane values set during a recall, by the host's channel (compared,
    // never used: it may be gone) and the value's tag, in the order set.
    struct HeldEdit {
        IDevice* channel;
        int32 tag;
        int32 value;
    };
    std::vector<HeldEdit> heldEdits;
    // The same for the channel strip's items (by id) that its editor's
    // edits changed, and its block's items as they were before a delivery.
    std::vector<HeldEdit> heldStripEdits;
    std::vector<uint32> stripBefore;
    // The editor's edits of a strip that was on no block, by parameter.
    struct HeldParam {
        IDevice* channel;
        Qpx::ParamID id;
        Qpx::ParamValue value;
    };
    std::vector<HeldParam> heldStripParams;
    PaneValues values;
    IZQMemAPI* tempMemory = nullptr;  // one reference, from the service
};

} // namespace Ostrel
