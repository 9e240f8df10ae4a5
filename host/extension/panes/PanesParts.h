// The panes' part of the extension service: the host mixer integration
// (port-change flags, bus rebuilds, the mixer dependency) and the records of
// the host's input channels. Chained behind the hardware-setup part.
// [host UI thread, except onPortChange]
#pragma once

#include "ExtensionParts.h"
#include "HostMixer.h"
#include "InputChannelController.h"
#include "PaneRecords.h"

#include <memory>
#include <vector>

namespace Ostrel {

class XQF_ZVM;

class PanesParts : public ExtensionParts, private IBusRecords, public IChannelControllerOwner {
public:
    explicit PanesParts(XQF_ZVM* service);
    ~PanesParts() override;

    void create(FUnknown* context, IHostClasses* hostClasses) override;
    void terminateComponent() override;
    void makeInputChannelArray(bool withPanes, bool keep) override;
    void removeInputChannelArray() override;
    void makeQPXMixerDependency() override;
    void removeQPXMixerDependency() override;
    bool onIdleCheckChangeBus() override;
    void onPortChange(IPort* port, int32 change) override;
    void SetMemAPIToCustomPane(int32 dev, uint16 id, uint16 channel, uint32 value) override;

    HostMixer* getMixer();
    // Installs or removes the channels' controllers record by record; true
    // when anything changed.
    bool installChannelControllers();
    bool UninstallChannelControllers(CCustomPanData* rec, bool channelGone);

    // IChannelControllerOwner
    IZQMemAPI* GetTempMemAPI() override { return nullptr; }
    IGuiDescription* getGuiDescription() override { return nullptr; }
    PaneValues* getPaneValues() override { return &values; }
    CCustomPanData* GetCCustomPanData(KorvaneXJInputChannelController* c) override;
    void openAurelX(int32, IIOChannel*) override {}
    void openHWSetupDialogByTagOfTab(int32) override {}
    void removeChannelController(KorvaneXJInputChannelController*) override {}
    // One record per host input channel, in mixer order; those on the
    // interface's own ports carry the device.
    const std::vector<CCustomPanData*>& getRecords() const { return records; }
    PaneValues& getValues() { return values; }

private:
    PortFlags flags();
    // IBusRecords
    int32 countRecords() override { return int32(records.size()); }
    IDevice* recordBus(int32 index) override;
    void rebuildRecords() override;
    void reinstallControllers() override;

    XQF_ZVM* service;
    FUnknown* hostContext = nullptr;  // the service's, not counted
    std::unique_ptr<HostMixer> mixer;
    std::vector<CCustomPanData*> records;  // owned; under the track-parameter lock
    PaneValues values;
};

} // namespace Ostrel
