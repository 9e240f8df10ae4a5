// The processor of a framework effect in the plug-in standard: buses,
// set-up, the per-block call with sample-accurate parameter points, MIDI
// input, meter output, state, and the messages that hand the controller the
// effect's address (both live in the host's process).
//
// Threads: process on the host's audio thread; everything else on its main
// thread.
#pragma once

#include "module/EffectBuild.h"
#include "module/YQpx3PeerLink.h"

#include "framework/model/YEffect.h"

#include "sdk/component/audioeffect.h"

#include <string>
#include <vector>

class YGuiEditor;
class YQrpFactory;
class YM7QParameterStorage;
class YSampleAccParamList;

// Message ids and the payload attribute of processor and controller.
namespace QpxMsg {
inline constexpr const char* kPtr = "Ptr4";
inline constexpr const char* kConnectEffect = "ConnectEffectPointer";
inline constexpr const char* kDisconnectEffect = "DisconnectEffectPointer";
inline constexpr const char* kConnectEditor = "ConnectEditorPointer";
inline constexpr const char* kDisconnectEditor = "DisconnectEditorPointer";
inline constexpr const char* kMono = "MONO";
inline constexpr const char* kStereo = "STEREO";
inline constexpr const char* kActive = "Active";
inline constexpr const char* kPlugin = "IKorvanePlugin";
inline constexpr const char* kPluginController = "IKorvanePluginController";
} // namespace QpxMsg

enum : Ostrel::uint32 {
    kQpx3MeterIdBase = 0x10000000,
    kQpx3MidiIdBase = 0x20000000,
    kQpx3PitchBendId = 0x20000081,
};
inline constexpr const char* QPX3_PRESET_VERSION = "2620";

class YQpx3EffectWrapper : public Ostrel::Qpx::AudioEffect, public YEffectWrapper, public YQpx3PeerLink {
public:
    YQpx3EffectWrapper();
    ~YQpx3EffectWrapper() override;

    static Ostrel::FUnknown* createInstance(void*);

    Ostrel::ResultCode initialize(Ostrel::FUnknown* context) override;
    Ostrel::ResultCode terminate() override;
    Ostrel::ResultCode connect(Ostrel::Qpx::IConnectionPoint* other) override;
    Ostrel::ResultCode disconnect(Ostrel::Qpx::IConnectionPoint* other) override;
    Ostrel::ResultCode notify(Ostrel::Qpx::IMessage* message) override;
    Ostrel::ResultCode setActive(bool state) override;
    Ostrel::ResultCode setupProcessing(Ostrel::Qpx::ProcessSetup& setup) override;
    Ostrel::ResultCode setBusArrangements(Ostrel::Qpx::SpeakerArrangement* inputs, Ostrel::int32 numIns,
                                          Ostrel::Qpx::SpeakerArrangement* outputs, Ostrel::int32 numOuts) override;
    Ostrel::ResultCode process(Ostrel::Qpx::ProcessData& data) override;
    Ostrel::uint32 getLatencySamples() override;
    Ostrel::uint32 getTailSamples() override;
    Ostrel::ResultCode getState(Ostrel::IBStream* stream) override;
    Ostrel::ResultCode setState(Ostrel::IBStream* stream) override;

    bool QRP_SetEditorProperty(long id, const void* data) override;
    bool QRP_GetEditorProperty(long id, void* data) override;
    void QRP_ParameterInfoChanged(long index) override;
    long QRP_GetTimeInfo(QRP_TimeInfo& info) override;
    long QRP_GetHostInfo(QRP_HostInfo& info) override;
    bool QRP_GetPluginFolder(YFileSpec& folder) override;

    // 1 when no message can be made.
    Ostrel::ResultCode sendBinaryMessage(const char* id, const char* attribute, const void* data,
                                         Ostrel::uint32 size) override;
    long ReopenGui(long offsetX, long offsetY, long channels);
    long CheckBypassState(long index);

    YEffect* GetEffect() const { return effect; }
    YM7QParameterStorage* GetStorage() const { return storage; }
    bool GetOfflineFlag() const { return offline; }
    bool GetBypassState() const { return bypassState; }

protected:
    // Raw addresses: taken only when they check out against the connected
    // peer.
    bool isPointerMessage(const char* id) const override;
    Ostrel::ResultCode applyPointer(const std::string& id, void* pointer) override;
    // Around a storage replacement of a switchable build: the old storage is
    // still bound in the first, the new one is in place in the second.
    virtual void StorageReplacing(YM7QParameterStorage*) {}
    virtual void StorageReplaced(YM7QParameterStorage*) {}
    void readInputChanges(Ostrel::Qpx::ProcessData& data);
    void readInputEvents(Ostrel::Qpx::ProcessData& data);
    void readProcessContext(Ostrel::Qpx::ProcessData& data);
    void writeMeters(Ostrel::Qpx::ProcessData& data);
    bool addSideChain(long channels);

    YQrpFactory* factory = nullptr;
    YEffect* effect = nullptr;
    YM7QParameterStorage* storage = nullptr;
    YGuiEditor* editor = nullptr;
    YSampleAccParamList* sampleAccList = nullptr;
    QRP_TimeInfo timeInfo{};
    Ostrel::int32 lastProcessMode = 0;
    bool offline = false;
    bool bypassState = false;
    bool sideChain = false;
    bool stateLoaded = false;
};
