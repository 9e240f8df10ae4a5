// The channel strip's editor: compressor left, equaliser right, the morph
// dial and the spot-data name between them, bypass buttons in the lower
// corners, three meters, two graphs and an about picture, 560 x 315.
// Whatever the user touches is highlighted with everything of the same
// parameter; a bypassed section greys out and locks.
//
// One class over several files by concern: YChannel_StripLayout.cpp (the
// controls at their places), YChannel_StripBypass.cpp (meters and bypass),
// YChannel_StripHighlight.cpp, YChannel_StripDialogs.cpp (spot data, about,
// not available) and YChannel_StripDeviceChanges.cpp (properties and the
// device-change queue).
#pragma once

#include "YHMX_Controls.h"
#include "YHMX_Dials.h"
#include "YHMX_FileDialog.h"
#include "YHMX_FontTextEdit.h"
#include "YHMX_Graphs.h"

#include "ZQ_DoDevaz/DoDevazTables.h"

#include "framework/gui/YDeviceParameterChange.h"
#include "framework/gui/YGuiEditor.h"

#include <mutex>
#include <vector>

class FBLD_Manager;
class YChannel_StripEffect;
class YChannel_StripStorage;
class Channel_Strip;

// Editor-only control tags.
enum {
    kCS_Tag_AboutClose = 30000,
    kCS_Tag_AboutOpen = 30001,
    kCS_Tag_CompCover = 30002,
    kCS_Tag_EqCover = 30003,
    kCS_Tag_TotalGainCover = 30004,
    kCS_Tag_MeterCover = 30005,
    kCS_Tag_LedLow = 30006,
    kCS_Tag_LedMid = 30007,
    kCS_Tag_LedHigh = 30008,
    kCS_Tag_CompGraph = 30009,
    kCS_Tag_EqGraph = 30010,
    kCS_Tag_FBLDButton = 30011,
    kCS_Tag_FileDialog = 30012,
    kCS_Tag_About = 30013,
    kCS_Tag_MorphBack = 30014,
    kCS_Tag_NotAvailable = 30015,
};

enum { kCS_EditorWidth = 560, kCS_EditorHeight = 315 };

// [main thread] all methods, except SetEditorProperty with
// kQRP_EditorProperty_DeviceParameterChange, which the parameter memory's
// notifying thread may call: it only queues the change; the next idle tick
// applies it.
class YChannel_StripEditor : public YGuiEditor {
public:
    // mono: the one-channel layout (one level meter).
    explicit YChannel_StripEditor(YEditorWrapper* wrapper, bool mono = kDD_NumChannels == 1);
    ~YChannel_StripEditor() override;

    void ListenToValueChanged(long tag, float value) override;
    void ListenToMessage(long message, void* control) override;
    bool SetEditorProperty(long id, const void* data) override;
    bool DoMouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool DoMouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                        unsigned long time) override;
    bool DoMouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool DoMouseWheel(YEvent* event, const YPoint& point, long delta, unsigned long time) override;
    bool DoKeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    bool DoKeyUp(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    void SetParameter(long index, float value) override;
    void Open() override;
    void Close() override;
    void Idle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    void Activate() override;
    void Deactivate() override;
    void SetEditorProperty_SampleRate(double rate) override;
    // The morph first, so that the morphed parameters after it are not
    // taken for user edits.
    void UpdateControlValue() override;

    virtual void ChangeDispEqMeter();
    virtual void SetFBLDManager(FBLD_Manager* manager);
    virtual void ChangeSelectFBLData();
    virtual bool GuideDialOpenCheck();
    virtual void ClearCaptureFlag();
    virtual void MessageHighLight(YControl* control, bool on);
    virtual void MessageTextEdit(YHMX_FontTextEdit* text, long message);
    virtual void ChangeHighLight(long tag, bool on);
    virtual void ChangeHighLightComp(long tag, bool on);
    virtual void ChangeHighLightEq(long tag, bool on);
    virtual void ChangeBypassComp();
    virtual void ChangeBypassEq();
    virtual void ChangeBypassBoth();
    virtual void ChangeMorphEditFlag();
    virtual void SetEditMorphDial(bool edited);
    virtual void ChangeControlState(YPane* now, YPane* before);
    virtual void ChangeAllControlMouseEnabled(bool enabled);
    virtual void OpenFileDialog();
    virtual bool CloseFileDialog();
    virtual void ChangeAboutDisp(bool show);
    virtual void ChangeAvailableDisp(bool available);

    // Lookups for the editor's own use and for tests; null when missing.
    YControl* FindControl(long tag, bool hover = false) const;
    YHMX_GuideUpperDial* FindGuide(long tag) const;
    YHMX_EditDialImp* FindDial(long tag) const;
    YHMX_FontTextEdit* FindText(long tag, bool guide = false) const;
    // Level meter 1 (left, or the only one) or 2 (right).
    YControl* FindLevelMeter(long channel) const;
    YHMX_EqGraph* GetEqGraph() const { return mEqGraph; }
    YHMX_MorphDial* GetMorphDial() const { return mMorphDial; }
    YHMX_KneeSwitch* GetKneeSwitch() const { return mKnee; }
    YHMX_DriveDial* GetDriveDial() const { return mDrive; }
    YHMX_FileDialog* GetFileDialog() const { return mDialog; }
    const std::vector<YControl*>& GetAllControls() const { return mAll; }
    const char* GetBackgroundName() const { return mBackgroundName; }
    bool IsMono() const { return mMono; }
    bool IsMouseCaptured() const { return mMouseCaptured; }
    bool IsKeyCaptured() const { return mKeyCaptured; }
    // [any thread] Device changes queued and not yet applied.
    size_t PendingDeviceChanges();

private:
    YBitmap* Bitmap(const char* name) { return GetBitmap(name); }
    void Add(YControl* control, bool hover);
    void CreateBackground();
    void CreateCompPicture();
    void CreateCompKneeSwitch();
    void CreateCompDial();
    void CreateCompEditText();
    void CreateCompMeter();
    void CreateEqPicture();
    void CreateEqDial();
    void CreateEqEditText();
    void CreateEqLed();
    void CreateEqMeter();
    void CreateBypassButton();
    void CreateMorphDial();
    void CreateCompGraph();
    void CreateEqGraph();
    void CreateFBLDTextButton();
    void CreateFBLDFileDialog();
    void CreateAbout();
    void CreateBackEditMorph();
    void CreateAvailableDisp();
    YHMX_GuideLowerDial* CreateGuideLowerDial(long tag, long x, long y, bool centred);
    YHMX_GuideUpperDial* CreateGuideUpperDial(long tag, long x, long y, bool centred);
    void SetGuideDialPtr(YHMX_GuideUpperDial* guide);
    void CreateEditText(long tag, long x, long y, long w, long h, bool editable, bool comp);
    void SetEditGuideText(long tag, YHMX_FontTextEdit* text, YHMX_FontTextEdit* guide);
    void Enable(YPane* pane, bool enabled, bool mouseToo);
    bool Bypassed(long index) const;
    void Repaint();
    void ApplyDeviceChanges();
    YChannel_StripEffect* Effect();
    YChannel_StripStorage* Storage();
    Channel_Strip* Core();

    bool mMono;
    const char* mBackgroundName = "fbcs_bak.png";
    FBLD_Manager* mManager = nullptr;  // not owned
    std::vector<YHMX_EditDialImp*> mCompDials, mEqDials;
    std::vector<YHMX_GuideUpperDial*> mCompGuides, mEqGuides;
    std::vector<YHMX_FontTextEdit*> mCompTexts, mEqTexts, mCompGuideTexts, mEqGuideTexts;
    std::vector<YControl*> mAll;        // every control, in creation order
    std::vector<YControl*> mHover;      // the hover layer
    YHMX_EqGraph* mEqGraph = nullptr;
    YHMX_CompGraph* mCompGraph = nullptr;
    YHMX_MorphDial* mMorphDial = nullptr;
    YHMX_DriveDial* mDrive = nullptr;
    YHMX_KneeSwitch* mKnee = nullptr;
    YHMX_FileDialog* mDialog = nullptr;
    YHMX_FBLDTextButton* mNameButton = nullptr;
    YControl* mNotAvailable = nullptr;
    bool mAvailable = false;
    bool mMouseCaptured = false;
    bool mKeyCaptured = false;

    YParameterStorageBase::ValueList mLastValues;  // what the controls were last given
    std::mutex mQueueLock;  // guards mDeviceChanges only
    std::vector<uint16_t> mDeviceChanges;
};
