// YSReverbEffect: the reverb's effect object. Adds to the framework effect
// the reverb storage it adopts and a program change that re-sends every
// value of the new program in index order.
//
// Threads: as the framework effect (host's control thread).
#pragma once

#include "framework/model/YEffect.h"

#include <cstdint>

class YSReverbStorage;

class YSReverbEffect : public YOldEffect {
public:
    // type: the build's reverb type (0 hall, 1 room, 2 plate).
    explicit YSReverbEffect(YEffectWrapper* wrapper, long type = 0);
    ~YSReverbEffect() override;

    void SetParameterStorage(YParameterStorageBase* storage) override;
    void SetParameter(long index, float normalized) override;
    void ProgramChange() override;
    // Nothing: the type is fixed per build.
    virtual void ChangeReverbType(long type);

    YSReverbStorage* GetReverbStorage() const { return reverbStorage; }
    long GetReverbType() const { return reverbType; }

private:
    YSReverbStorage* reverbStorage;
    long reverbType;
};
