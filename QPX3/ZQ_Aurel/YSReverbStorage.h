// YSReverbStorage: the reverb's parameter storage bound to the interface's
// parameter memory. Adds to the device-linked storage the reverb's device
// map, the unit texts, the reverb type written with a temporary memory,
// the order in which a whole reverb is copied between memories, and three
// editor-state fields (zoom, autozoom, parameter box) that are not saved.
//
// Threads: every operation on the thread that drives the effect and its
// editor. No lock.
#pragma once

#include "module/YM7QParameterStorage.h"

#include <cstdint>

class YEffect;

class YSReverbStorage : public YM7QParameterStorage {
public:
    // type: the build's reverb type (0 hall, 1 room, 2 plate).
    explicit YSReverbStorage(long type = 0);
    ~YSReverbStorage() override;

    using YM7QParameterStorage::ConstGetNormalizedValueList;
    using YM7QParameterStorage::ConstGetNormalizedDefaultValueList;
    const ValueList& ConstGetNormalizedValueList() const override;
    const ValueList& ConstGetNormalizedDefaultValueList() const override;
    // The base text with the unit appended ("s", "ms", "Hz", "%"), cut to
    // the buffer.
    void YLibToDisplay(long index, float value, char* text, long length) const override;
    long GetType() const override;
    void SetTempMemAPI(IZQMemAPI* api) override;
    // Copies the reverb type, bypass and the eleven parameters, in that
    // order, when source and destination differ; then the base.
    void CopyMemAPI(IZQMemAPI* from, uint16_t fromChannel, IZQMemAPI* to, uint16_t toChannel, bool flag) override;

    // The i-th program record, or null.
    virtual const QRP_Storage_Bank* ConstGetBank(long i) const;
    // That program's current and default normalised values (empty when
    // there is no such program).
    virtual const ValueList& ConstGetNormalizedValueList(long i) const;
    virtual const ValueList& ConstGetNormalizedDefaultValueList(long i) const;
    virtual void SetZoom(long zoom);
    virtual long GetZoom() const;
    virtual void SetAutozoom(bool on);
    virtual bool IsAutozoom() const;
    virtual void SetParaBoxOpen(bool open);
    virtual bool IsParaBoxOpen() const;

    long GetReverbType() const { return reverbType; }

private:
    long reverbType;
    long zoom;
    bool autozoom;
    bool paraBoxOpen;
};

// The storage of a build as its factory makes it: the twelve parameters and
// six programs; with an effect, adopted by it and set to the build's first
// program ("Large Hall", "Warm Room", "Plate1"); the effect owns it then.
YSReverbStorage* CreateReverbParameterStorage(YEffect* effect, long type);
