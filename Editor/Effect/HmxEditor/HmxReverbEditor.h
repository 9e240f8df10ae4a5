// The reverb's editor host, one class for the three reverb libraries; only
// the reverb type it builds differs (HmxReverbHallEditor, ...Room...,
// ...Plate...). Device parameters 106 to 116 of channel 0; no meters.
#pragma once

#include "HmxEditor.h"
#include "HmxDeviceStorage.h"

#include "ZQ_Aurel/YSReverbStorage.h"

// The reverb's storage as the editor libraries build it: writes its type to
// the memory when given a temporary one, and copies a whole reverb between
// memories as the plug-ins do.
// [main thread] all methods except the observer (see HmxEditor).
class ReverbLibStorage : public HmxDeviceStorage<YSReverbStorage> {
public:
    explicit ReverbLibStorage(long type);
    // SetPrm(105, 0, type, 0, 0, true).
    void SetTempMemAPI(IZQMemAPI* memory) override;

private:
    long mType;
};

// [main thread] all methods except the observer (see HmxEditor).
class HmxReverbEditor : public HmxEditor {
    Q_OBJECT
public:
    // type: 0 hall, 1 room, 2 plate.
    HmxReverbEditor(QWidget* parent, long type);
    ~HmxReverbEditor() override;

    void setCh(int ch) override;
    long reverbType() const { return mType; }

private:
    long mType;
};

// [main thread] all methods except the observer (see HmxEditor).
class HmxReverbHallEditor : public HmxReverbEditor {
public:
    explicit HmxReverbHallEditor(QWidget* parent) : HmxReverbEditor(parent, 0) {}
};
// [main thread] all methods except the observer (see HmxEditor).
class HmxReverbRoomEditor : public HmxReverbEditor {
public:
    explicit HmxReverbRoomEditor(QWidget* parent) : HmxReverbEditor(parent, 1) {}
};
// [main thread] all methods except the observer (see HmxEditor).
class HmxReverbPlateEditor : public HmxReverbEditor {
public:
    explicit HmxReverbPlateEditor(QWidget* parent) : HmxReverbEditor(parent, 2) {}
};
