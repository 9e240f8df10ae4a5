// YChannel_StripStorage: the channel strip's parameter storage bound to the
// interface's parameter memory. Adds to the device-linked storage the
// channel strip's device map, meter map, Focus Blend items, the order in
// which a whole strip is copied between memories and the device value ->
// real value conversion for the graphs. Owns the spot-data manager, filled
// at construction.
//
// Threads: the thread that drives the effect and its editor. No lock.
#pragma once

#include "DoDevazTables.h"
#include "module/YM7QParameterStorage.h"

class FBLD_Manager;

// {effect index, device id} of the 22 parameters, ended by {-2, 0xFFFF}.
extern const QRP_M7QIndexInfo kIndexInfoList[kDD_NumParams + 1];

void ParameterDefineQPXtoQRP(const sQPXCalcDefParam& source, QRP_ParameterDefine& destination);
// The framework defines of the 22 parameters.
void ChannelStripParameterDefines(QRP_ParameterDefine (&defines)[kDD_NumParams]);

// Results of SendMorphData.
enum {
    kSendMorph_OK = 0,
    kSendMorph_BadSize = 1,
    kSendMorph_BadMagic = 2,
    kSendMorph_MemoryFailed = 3,
    kSendMorph_NoMemory = 4,
};

class YChannel_StripStorage : public YM7QParameterStorage {
public:
    YChannel_StripStorage();
    ~YChannel_StripStorage() override;

    long GetType() const override;
    void SetTempMemAPI(IZQMemAPI* api) override;
    // Copies one strip: morph name, spot tables, morph value, compressor,
    // equaliser. A failed read writes nothing for that item.
    void CopyMemAPI(IZQMemAPI* from, uint16_t fromChannel, IZQMemAPI* to, uint16_t toChannel,
                    bool useCache) override;
    void RegisterMemObserver(IZQMemAPI* api, uint16_t channel, IMemObserver* observer) override;
    void UnregisterMemObserver(IZQMemAPI* api, uint16_t channel, IMemObserver* observer) override;
    double MemApiValueToRealValue(long index) override;
    double MemApiValueToRealValue(long index, long deviceValue) override;
    uint16_t MeterQRPIndexToM7QIndex(long meter) const override;

    virtual bool IsMorphParamChanged();
    virtual long SendMorphData(const char* name, const unsigned char* block, unsigned long size);
    // name holds 256 bytes; always terminated. Untouched without a memory.
    virtual void GetMorphDataName(char* name);
    virtual void GetMorphUniqueID(unsigned char id[4]);

    FBLD_Manager* GetFBLDManager() const { return manager; }

private:
    FBLD_Manager* manager;
};
