// YChannel_StripEffect: the channel-strip effect. Besides the framework's
// effect it keeps the Focus Blend tables (ten tables of the 17 morphed
// parameters, spots 0..8 from spot data, 9 only from a state chunk) and the
// name of the spot data they came from, computes the morph, couples the
// master bypass with the two section bypasses, and saves and restores its
// whole state as one chunk.
//
// Threads: the thread that calls the effect's parameter and editor entry
// points (the host's UI thread). The morph-write flag is a plain byte shared
// with the editor on that thread.
#pragma once

#include "DoDevazTables.h"

#include "framework/model/YEffect.h"
#include "framework/model/YStream.h"

class YChannel_StripStorage;

enum {
    kSpotBlock_Size = 512,
    kSpotBlock_Spots = 9,
    kBlendTables = 10,
    kBlendEntries = 17,
    kTableNameSize = 256,
};

// Effect property 10000: the storage's spot-data manager.
enum { kChannelStrip_EffectProperty_FBLDManager = 10000 };
// Editor properties around the state chunk.
enum {
    kChannelStrip_EditorProperty_BeginGetChunk = 10001,
    kChannelStrip_EditorProperty_EndGetChunk = 10002,
    kChannelStrip_EditorProperty_BeginSetChunk = 10003,
    kChannelStrip_EditorProperty_EndSetChunk = 10004,
};

// A memory stream that always moves multi-byte numbers big-endian: each
// Read and Write call's bytes are reversed on a little-endian host.
class ZBDStream : public YMemoryStream {
public:
    ZBDStream(void* buffer, long capacity, long length) : YMemoryStream(buffer, capacity, length) {}
    long Read(void* buffer, long length) override;
    long Write(const void* data, long length) override;
};

class YChannel_StripEffect : public YOldEffect {
public:
    explicit YChannel_StripEffect(YEffectWrapper* wrapper);
    ~YChannel_StripEffect() override;

    bool GetEffectProperty(long id, void* data) override;
    long GetChunkSize() override;
    void GetChunk(YStream& stream) override;
    void SetChunk(YStream& stream) override;
    void SetParameter(long index, float value) override;
    float GetParameter(long index) override;
    void SetProgram(long program) override;
    void ProgramChange() override;

    virtual void MorphParamChanged(long index, float value);
    virtual void LoadData2Table(const unsigned char* block, unsigned long size);
    virtual void SaveData2Table(unsigned char* block, unsigned long size);
    virtual const char* GetTableName() const;
    // Cut to at most 255 bytes, never inside a UTF-8 character; null counts
    // as empty.
    virtual void SetTableName(const char* name);

    bool TableExist(long spot) const;
    long GetBlendPointTable(long spot, long entry) const;
    long GetBlendPointTableIndex(long spot, long entry) const;

    unsigned char GetMorphWriteFlag() const { return morphWriteFlag; }
    void SetMorphWriteFlag(unsigned char flag) { morphWriteFlag = flag; }
    YChannel_StripStorage* GetChannelStripStorage() const;

private:
    // Reads a chunk of the plug-ins' width from stream.
    void ReadChunk(YStream& stream);
    void ApplyTable(long spot);
    void WriteMorphValue(long entry, long value);

    short tables[kBlendTables][kBlendEntries];
    char tableName[kTableNameSize];
    unsigned char morphWriteFlag;
    bool chunkRefused = false;  // the last SetChunk could not read its chunk
};

// A spot value as the device keeps it: -1 (an empty entry) stays, anything
// else is clamped to the range of the entry's morph-point item.
short ClampSpotValue(long entry, long value);

// Makes an effect with its storage and processing core, as the factory
// does; the caller owns the effect and ends it with DoDispose() and delete.
YChannel_StripEffect* CreateChannelStripEffect(YEffectWrapper* wrapper);
