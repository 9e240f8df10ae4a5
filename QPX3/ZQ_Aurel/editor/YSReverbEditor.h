// The reverb editor: a 530 x 450 panel with the reverb graph and its ten
// handles, the collapsible parameter box and the zoom buttons. The zoom
// range, autozoom flag and parameter-box state live in the reverb storage
// between openings.
//
// Device changes arrive as kQRP_EditorProperty_DeviceParameterChange (from the module's
// controller) or through QueueDeviceParameter / QueueDeviceChange.
//
// Threads: everything on the editor's GUI thread, except the two Queue
// operations, which any thread may call (the parameter memory notifies on
// its own threads); queued values reach the controls at the next idle, on
// the GUI thread.
#pragma once

#include "RevShape.h"
#include "YSReverbControls.h"
#include "YSReverbWidgets.h"

#include "framework/gui/YDeviceParameterChange.h"
#include "framework/gui/YOldGuiEditor.h"

#include <cstdint>

#include <mutex>
#include <utility>
#include <vector>

class YSReverbStorage;
class YSReverbGraph;
class YSReverbKnob;

enum : long {
    kRevTag_ZoomMenu = 1000,
    kRevTag_ZoomOut = 1001,
    kRevTag_ZoomIn = 1002,
    kRevTag_Autozoom = 1003,
    kRevTag_AboutPicture = 1004,
    kRevTag_AboutClose = 30000,
    kRevTag_AboutButton = 30001,
    kRevEditorWidth = 530,
    kRevEditorHeight = 450,
};

// The zoom menu's item texts, one per graph zoom range.
extern const char* const ZOOM_TEXT[9];


class YSReverbEditor : public YOldHoverGuiEditor {
public:
    // type: the build's reverb type (0 hall, 1 room, 2 plate).
    YSReverbEditor(YEditorWrapper* wrapper, long type);
    ~YSReverbEditor() override;

    void ListenToValueChanged(long tag, float value) override;
    void SetParameter(long index, float value) override;
    void Open() override;
    void Close() override;
    void Idle(YEvent*, const YPoint&, long, long, unsigned long) override {}
    void DoIdle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

    virtual void CreateSReverbSlider() {}
    virtual void CreateSReverbVuMeter() {}
    // A device change (kQRP_EditorProperty_DeviceParameterChange) waits for the next idle.
    void DoCommand(long command, const void* data) override;

    virtual void CreateSReverbZoomButton();
    virtual void CreateSReverbOnOffButton();
    virtual void CreateSReverbMatrixMenu();
    virtual void CreateSReverbParaBox();
    virtual void CreateSReverbGraph();
    virtual void CreateSReverbKnob();
    virtual void CreateSReverbAboutDisp();
    virtual void ChangeType(long type);
    virtual void ChangeZoom(long index);
    virtual void ChangeAutozoom(bool on);
    virtual void ChangeParaBoxOpen(bool open);
    long SetMonoStereoInfo();

    // [any thread] A value from the device; applied at the next idle.
    void QueueDeviceParameter(long index, float value);
    // [any thread] A device parameter change by device id and value (the
    // reverb type swaps the pictures and the envelope); applied at the next
    // idle. Ids the reverb does not show are dropped there.
    void QueueDeviceChange(uint16_t id, uint32_t value);

    // Why the last Open built nothing (empty when it built the panel).
    const char* GetOpenError() const { return mOpenError; }
    long GetBuildType() const { return mBuildType; }
    RevShape& GetShape() { return mShape; }
    YSReverbGraph* GetGraph() const { return mGraph; }
    YSReverbParaBox* GetParaBox() const { return mBox; }
    const char* GetBackgroundName() const { return mBackgroundName; }
    // The type the pictures show (the build's, or the device's after a change).
    long GetShownType() const { return mShownType; }
    YSReverbMatrixMenu* GetZoomMenu() const { return mZoomMenu; }
    YSReverbAboutPicture* GetAboutPicture() const { return mAbout; }
    // The parameter box read-out of a parameter (0..9), or null.
    YSReverbTextEdit* GetReadout(long tag) const { return tag >= 0 && tag < 10 ? mReadouts[tag] : nullptr; }
    // The handle of a parameter (0..9), or null while closed.
    YSReverbKnob* GetKnob(long tag) const { return tag >= 0 && tag < 10 ? mKnobs[tag] : nullptr; }

private:
    YBitmap* Picture(const char* name, bool magentaKey = false);

    RevShape mShape;
    std::vector<YSReverbType*> mTypeList;
    YSReverbStorage* mStorage = nullptr;
    YSReverbGraph* mGraph = nullptr;
    YSReverbParaBox* mBox = nullptr;
    YSReverbMatrixMenu* mZoomMenu = nullptr;
    YSReverbAboutPicture* mAbout = nullptr;
    YSReverbKnob* mKnobs[10] = {};
    YSReverbTextEdit* mReadouts[10] = {};
    const char* mBackNames[3] = {nullptr, nullptr, nullptr};
    const char* mBackgroundName = "";
    const char* mOpenError = "";
    long mBuildType;
    long mShownType;

    struct Pending {
        bool byDeviceId;
        long index;  // parameter index, or device id
        double value; // normalised, or the device value
    };
    std::mutex mQueueLock;
    std::vector<Pending> mQueue; // guarded by mQueueLock
};
