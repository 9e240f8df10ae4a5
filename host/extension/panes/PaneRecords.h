// The records that bind a host input channel to its device channels, its
// channel-strip block, its device and its pane controller, and the transfer
// of the pane values between the controllers and the parameter memory.
#pragma once

#include "MemAPI.h"
#include "stavio/StavioInterfaces.h"

#include <functional>
#include <vector>

namespace Ostrel {

class CkNetDevInfo;

// Pane value tags.
enum PaneTag : int32 {
    kTagInsertMode = 2000,
    kTagPhaseInvert = 2001,
    kTagHighPassFilter = 2002,
    kTagDriveAmount = 2003,
    kTagMorphFactor = 2004,
    kTagReverbSend = 2005,
    kTagEditInsert = 2006,
    kTagEditReverb = 2007,
    kTagPagePhones = 2008,
    kTagPageReverb = 2009,
    kTagInputPad = 2010,
    kTagPhantomPower = 2011,
};

// What the records ask of an input channel's pane controller.
// [main thread] all methods; SetMemAPIToCustomPane is applied from the idle
// call under the track-parameter lock.
class IInputChannelPane {
public:
    virtual ~IInputChannelPane() = default;
    // A device value for a tag; written back only when it differs.
    virtual void SetMemAPIToCustomPane(int32 tag, uint32 value) = 0;
    // The channel-strip block changed: re-bind the hosted strip.
    virtual void SetFxBlockID() = 0;
    virtual void OnOffReverbButton(bool on) = 0;
};

struct CCustomPanData {
    IDevice* channel = nullptr;  // not counted; null once out of use
    uint32 portCount = 0;
    uint32 firstChannel = 0;
    uint32 secondChannel = 0;
    uint32 fxBlock = 0;  // 1..8, 0 none
    uint32 digitalMode = 0;
    IInputChannelPane* controller = nullptr;  // counted by the installer: the host may drop it first
    CkNetDevInfo* device = nullptr;           // not owned
};

// [main thread] all methods.
class PaneValues {
public:
    using ChannelList = std::function<std::vector<IDevice*>()>;
    PaneValues(std::vector<CCustomPanData*>& records, ChannelList inputChannels);

    static void changePortNoToChannelNo(const CCustomPanData* rec, uint32 triple[3]);
    // 0 none, 1 pre, 2 post.
    static int32 getInsertPointPosition(const CCustomPanData* rec);
    // Whether a channel strip may be inserted (a free block exists).
    static bool checkInsertEffect(const CCustomPanData* rec);
    // 0 true, 1 false.
    static int32 testConditionPane(const CCustomPanData* rec, int32 tag);
    // The record's parameter memory and block channel (65535 without block).
    static IZQMemAPI* GetFxBlockID(const CCustomPanData* rec, uint16* channel);

    // A pane value the user changed: to the device.
    void SetCustomPaneValueToMemAPI(CCustomPanData* rec, int32 tag, uint32 value);
    // A device value: to the controllers that show it.
    void SetMemAPIToCustomPane(uint16 id, uint16 channel, uint32 value);
    void SetCashToCustomPane(CCustomPanData* rec, uint16 id, uint16 channel);
    // A freshly installed controller: filled from the device.
    void SetRequestToMemAPI(CCustomPanData* rec);
    void refreshFX(uint16 patchId, CCustomPanData* rec);
    void regstFXController(bool on, CCustomPanData* rec);
    // Phantom power of an input pair (device channels 2 x pair and
    // 2 x pair + 1) to the panes of the channels on it; at most two.
    void SetPhantomZQ640(uint32 pair, uint32 value);

private:
    bool inUse(const CCustomPanData* rec, const std::vector<IDevice*>& inputs) const;

    std::vector<CCustomPanData*>& records;
    ChannelList inputChannels;
};

} // namespace Ostrel
