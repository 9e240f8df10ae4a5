// The controller of the interface's pane in the host's editor of one input
// channel: its values, the writes of the user's changes to the interface,
// the device values pushed to it, and the channel strip hosted for the
// channel with its editor window.
#pragma once

#include "CustomPanePlugin.h"
#include "PValueContainer.h"
#include "PaneRecords.h"

#include "stavio/StavioInterfaces.h"

#include <string>

namespace Ostrel {

class KorvaneXJInputChannelController;

// What the controller asks of its creator (the window component) and the
// extension.
// [main thread] all methods; SetMemAPIToCustomPane is applied from the idle
// call.
class IChannelControllerOwner {
public:
    virtual ~IChannelControllerOwner() = default;
    virtual IZQMemAPI* GetTempMemAPI() = 0;
    virtual IGuiDescription* getGuiDescription() = 0;  // borrowed
    virtual PaneValues* getPaneValues() = 0;
    virtual CCustomPanData* GetCCustomPanData(KorvaneXJInputChannelController* c) = 0;
    virtual void openAurelX(int32 on, IIOChannel* channel) = 0;
    virtual void openHWSetupDialogByTagOfTab(int32 tag) = 0;
    virtual void removeChannelController(KorvaneXJInputChannelController* c) = 0;
    // Keeps a value the user set in the controller's pane while a recall is
    // under way, to be set again once it has settled (its last pass would
    // take it back); whether it was kept.
    virtual bool holdPaneEdit(KorvaneXJInputChannelController* /*c*/, int32 /*tag*/, int32 /*value*/)
    {
        return false;
    }
    // Before (false) and after (true) the edits made in the controller's
    // channel-strip editor reach its processor, which writes them to the
    // device: what it writes while a recall is under way is the user's, to
    // be set again once the recall has settled.
    virtual void noteStripDelivery(KorvaneXJInputChannelController* /*c*/, bool /*after*/,
                                   const CustomPaneQpxPlugin::Edits& /*edits*/)
    {
    }
    // While a recall brings a strip to the controller's channel that is on
    // no block yet: a memory holding that strip's values at `block`, for its
    // editor to show them (and its edits to be held); else null.
    virtual IZQMemAPI* recalledStrip(KorvaneXJInputChannelController* /*c*/, uint16* /*block*/) { return nullptr; }
    // The controller's strip, shown from the recalled memory until now, is
    // on its device's block: what was edited in it meanwhile goes there.
    virtual void stripPlaced(KorvaneXJInputChannelController* /*c*/) {}
};

// [main thread] all methods.
class KorvaneXJInputChannelController : public IPluginBase,
                                        public IPlugController,
                                        public IPlugController2,
                                        public ICloseWindowNotification,
                                        public IInputChannelPane {
public:
    KorvaneXJInputChannelController(IChannelControllerOwner* owner, IIOChannel* channel);

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    ResultCode initialize(FUnknown* context) override;
    ResultCode terminate() override;
    ResultCode getParameter(const char8* name, IParameter** out) override;
    ResultCode parameterChanged(IParameter* value, int32 tag) override;
    ResultCode testCondition(const char8* name) override;
    void windowClosed(IWindow* window) override;

    // IInputChannelPane
    void SetMemAPIToCustomPane(int32 tag, uint32 value) override;
    void SetFxBlockID() override;
    void OnOffReverbButton(bool on) override;

    int32 GetControlValue(int32 tag);
    void addCSPlugin(CustomPaneQpxPlugin* plugin);
    void removeCSPlugin();
    void setFsToCustomPlugin(uint32 rate);
    void openCSEditor();
    void closeCSEditor(bool flag);
    // An open editor with its strip, handed from this controller to the
    // next one of the same channel, device and ports while the panes are
    // built anew: the window stays open, so what a person does in it
    // meanwhile reaches the strip. One reference each; both null when no
    // editor is open.
    struct KeptEditor {
        CustomPaneQpxPlugin* strip = nullptr;
        IWindow* window = nullptr;
    };
    KeptEditor takeEditor();
    // Takes a kept editor in place of any strip this controller has.
    void giveEditor(const KeptEditor& kept);
    // Closes a kept editor no controller took, as its controller would have.
    static void closeKeptEditor(const KeptEditor& kept);
    void SetMemAPItoCS(bool on);

    // The editor window's title for a device name and port triple; without
    // a device name "ZQ Channel Strip".
    static std::string channelStripTitle(const char* deviceName, const uint32 triple[3]);

    IIOChannel* getChannel() const { return channel; }
    IWindow* getEditorWindow() const { return editorWindow; }
    CustomPaneQpxPlugin* getCSPlugin() const { return csPlugin; }
    // Whether its strip shows the recalled memory (no block on the device yet).
    bool isOnRecalledStrip() const { return onRecalledStrip; }
    PValueContainer* getValues() const { return values; }
    // The owner goes first: the controller asks nothing more of it.
    void detachOwner() { owner = nullptr; }

private:
    virtual ~KorvaneXJInputChannelController();
    void addStringListValue(uint16 id, int32 tag, const char8* name, IZQMemAPI* memory);
    // The strip's deliveries are told to the owner as this controller's.
    void listenToStrip();

    int32 refCount = 1;
    FUnknown* hostContext = nullptr;
    IWindow* editorWindow = nullptr;
    bool givenEditor = false;  // by giveEditor, not yet opened again
    bool onRecalledStrip = false;
    IChannelControllerOwner* owner;
    IIOChannel* channel;
    PValueContainer* values = nullptr;
    CustomPaneQpxPlugin* csPlugin = nullptr;
};

} // namespace Ostrel
