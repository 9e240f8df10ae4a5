// The root of an effect's editor: owns the pane tree and the bitmaps, carries
// control changes to the effect and the effect's values back to the
// controls, feeds the meters, runs the idle tick, routes events and draws.
// Everything platform-specific goes through the editor wrapper.
#pragma once

#include "framework/gui/YBroadcaster.h"
#include "framework/gui/YCanvas.h"
#include "framework/gui/YControl.h"
#include "framework/gui/YCoordinate.h"
#include "framework/gui/YEditorWrapper.h"
#include "framework/gui/YPane.h"
#include "framework/gui/YTemplateCollection.h"
#include "framework/model/YEffect.h"

#include <vector>

// Forward declarations are enough because this header uses these classes through pointers only;
// the sources that build the widgets include the full definitions. Deleting mTooltip needs the
// complete type, so the destructor belongs in a source file that includes it.
class YDial;
class YDrawAnim;
class YDrawAsciiFont;
class YDrawBack;
class YDrawKnob;
class YDrawText;
class YMidiEvent;
class YSlider;
class YTextEdit;
class YToggleSwitch;
class YTooltip;
class YVuBuffer;

// Editor properties the model header does not name.
enum {
    // These ids share one number space with the editor properties of the model header, so a new
    // value must differ from those as well as from its neighbours here.
    kQRP_EditorProperty_OutputLatency = 10,
    kQRP_EditorProperty_NumChannels = 13,
    kQRP_EditorProperty_Editor = 5000,  // GetEditorProperty only
};

// [main thread] all methods. Values from the audio side arrive only through
// the parameter storage and the meter buffer, polled on idle.
class YGuiEditor : public YListener {
public:
    explicit YGuiEditor(YEditorWrapper* wrapper);
    ~YGuiEditor() override;

    void ListenToValueChanged(long tag, float value) override;

    // YMatrixMenu's constructor asks for this to get its menu back-end, so the wrapper has to be
    // in place before controls are built. That constructor accepts null and falls back to a menu
    // that pops up nothing.
    virtual YEditorWrapper* GetEditorWrapper() { return mWrapper; }
    virtual void SetOffset(const YPoint& point);
    virtual void GetOffset(YPoint& point);
    virtual void SetSize(long width, long height);
    virtual void GetSize(long& width, long& height);
    virtual void DoOpen(const YPoint& point);
    virtual void DoClose();
    // Both conditions count: with mOpen set but no root view, the editor still reports closed.
    virtual bool IsOpen() { return mRootView && mOpen; }
    virtual bool SetEditorProperty(long id, const void* data);
    virtual bool GetEditorProperty(long id, void* data);
    virtual bool SetEffectProperty(long id, const void* data);
    virtual bool GetEffectProperty(long id, void* data);
    virtual void DoIdleStuff();
    virtual void DoIdle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time);
    virtual void DoUpdate(YCanvas* canvas, unsigned long time, const YRect& rect);
    virtual void DoDraw(YCanvas* canvas, unsigned long time);
    virtual YPane* DoHitTest(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time);
    virtual bool DoMouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time);
    virtual bool DoMouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time);
    virtual bool DoMouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time);
    virtual bool DoMouseWheel(YEvent* event, const YPoint& point, long delta, unsigned long time);
    virtual bool DoKeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time);
    virtual bool DoKeyRepeat(YEvent* event, char ch, long modifiers, long key, unsigned long time);
    virtual bool DoKeyUp(YEvent* event, char ch, long modifiers, long key, unsigned long time);
    virtual void DoActivate();
    virtual void DoDeactivate();
    virtual void SetParameter(long index, float value);
    virtual void WantUpdate(bool want);
    virtual bool GetUpdateFlag();
    // A pane the editor does not hold is refused (it may be gone already).
    virtual void SetFocusPane(YPane* pane);
    // The four pane getters return borrowed pointers, null when there is no such pane. Don't keep
    // one across a RemovePane call, which may delete the pane and clears the editor's own
    // reference only.
    virtual YPane* GetFocusPane() { return mFocusPane; }
    virtual YPane* GetPaneByMouseDragged() { return mDragPane; }
    virtual YPane* GetPaneByMouseOver() { return mHoverPane; }
    virtual YPane* GetPaneByLastEdit() { return mLastEditPane; }
    virtual void SetValueByTag(long tag, float value);
    virtual void ShowByTag(long tag);
    virtual void HideByTag(long tag);
    virtual void WantUpdateByTag(long tag, bool want);
    virtual void SetCanvasEnabledByTag(long tag, bool enabled);
    virtual void SetMouseEnabledByTag(long tag, bool enabled);
    // A plain flag, not a counter: after two calls with true, a single false ends the drag state.
    // It is also independent of mDragPane, so IsMouseDragging can be true while
    // GetPaneByMouseDragged answers null.
    virtual void SetIsMouseDragging(bool busy) { mBusy = busy; }
    virtual bool IsMouseDragging() { return mBusy; }
    virtual void SetDialEditMode(long mode);
    virtual void SetSliderEditMode(long mode);
    virtual long GetNumChannels(long* channels) const;
    virtual void CreateTooltip();
    virtual void ShowTooltip(YPane* pane);
    virtual void HideTooltip(YPane* pane);
    virtual void SetPluginPower(bool on);
    virtual void CalcVuDecay();
    virtual float GetVuCoef();
    virtual void StartDecay();
    virtual void EndDecay();

    // Hooks for a product's editor.
    virtual void Open() {}
    virtual void Close() {}
    virtual void Idle(YEvent*, const YPoint&, long, long, unsigned long) {}
    // The defaults of these hooks do nothing, and those with a result answer false, so a derived
    // editor overrides just the ones it needs and has no base behaviour to call.
    virtual bool MouseWheel(YEvent*, const YPoint&, long, unsigned long) { return false; }
    virtual bool KeyDown(YEvent*, char, long, long, unsigned long) { return false; }
    virtual bool KeyRepeat(YEvent*, char, long, long, unsigned long) { return false; }
    virtual bool KeyUp(YEvent*, char, long, long, unsigned long) { return false; }
    virtual void Activate() {}
    virtual void Deactivate() {}

    virtual void SetEffectParameter(long index, float value);
    virtual void NotifyParameterChange(long index);
    // Ownership passes to the editor once the control is in the pane tree. AddCoordinate doesn't
    // go by the bool result but asks HoldsPane afterwards, since a control the editor already
    // holds must not be deleted by its caller.
    virtual bool AddControl(YControl* control);
    virtual bool AddControl(YView* view, YControl* control);
    virtual bool RemoveControl(YControl* control, bool destroy);
    virtual bool AddView(YView* view);
    virtual bool AddView(YView* parent, YView* view);
    virtual bool RemoveView(YView* view, bool destroy);
    virtual bool AddVuMeter(YControl* meter);
    virtual bool AddVuMeter(YView* view, YControl* meter);
    virtual bool RemoveVuMeter(YControl* meter, bool destroy);
    virtual bool AddPane(YView* view, YPane* pane);
    // Also clears every focus, drag, hover and last-edited reference to the
    // pane and, when it is deleted, drops it from the control and meter lists.
    virtual bool RemovePane(YPane* pane, bool destroy);
    // The result is borrowed: mBitmaps owns the bitmap. The layout appliers pass it straight on to
    // a control and never delete it.
    virtual YBitmap* GetBitmap(const char* name);
    virtual void UpdateControlValue();
    virtual void UpdateVuValue();

    // The property setters with an empty body (plugin core, MIDI event, sample rate, block size,
    // start, stop, bypass and latency) drop what they are given. A derived editor that needs such
    // a value has to override the setter and keep it itself.
    virtual void SetEditorProperty_PluginCore(YPluginCore*) {}
    virtual void SetEditorProperty_ParameterStorage(YParameterStorageBase* storage);
    // Keeps the bare pointer without copying the buffer, so the buffer must stay alive until
    // another one, or null, takes its place.
    virtual void SetEditorProperty_VuBuffer(YVuBuffer* buffer) { mVuBuffer = buffer; }
    virtual void SetEditorProperty_MidiEvent(YMidiEvent*) {}
    virtual void SetEditorProperty_SampleRate(double) {}
    virtual void SetEditorProperty_BlockSize(long) {}
    virtual void SetEditorProperty_StartProcess() {}
    virtual void SetEditorProperty_StopProcess() {}
    virtual void SetEditorProperty_Bypass(bool) {}
    virtual void SetEditorProperty_OutputLatencyFrame(long) {}
    virtual void SetEditorProperty_ParameterInfoChanged(long index);
    // Stores the count as given, with no range check and no redraw; an editor whose look depends
    // on it has to override this.
    virtual void SetEditorProperty_NumChannels(long channels) { mNumChannels = channels; }

    // Layout records: one control per record, made by the factory of its
    // kind, configured by the appliers and added by AddCoordinate.
    virtual void CreateCoordinates(const QRP_Coordinate* records, long count);
    // Null for a kind outside 0..17.
    virtual YControl* CreateCoordinate(const QRP_Coordinate& record);
    // A control that cannot be added is deleted, unless the editor holds it
    // already (a radio group made by an earlier record).
    virtual void AddCoordinate(const QRP_Coordinate& record, YControl* control);
    // A factory configures its control but leaves it outside the editor, so the caller must pass
    // the result to AddCoordinate or delete it. The radio-button factory differs: its group may
    // already be held, and then it must not be deleted. Being virtual, each factory can be
    // replaced for one kind of record alone.
    virtual YControl* CreateCoordinateBackground(const QRP_Coordinate& record);
    virtual YControl* CreateCoordinateBitmapDisplay(const QRP_Coordinate& record);
    virtual YControl* CreateCoordinateAnimDisplay(const QRP_Coordinate& record);
    virtual YControl* CreateCoordinatePushButton(const QRP_Coordinate& record);
    virtual YControl* CreateCoordinateAnimPushButton(const QRP_Coordinate& record);
    virtual YControl* CreateCoordinateAnimOnOffButton(const QRP_Coordinate& record);
    virtual YControl* CreateCoordinateAnimDial(const QRP_Coordinate& record);
    virtual YControl* CreateCoordinateAnimRotarySwitch(const QRP_Coordinate& record);
    virtual YControl* CreateCoordinateKnobSlider(const QRP_Coordinate& record);
    virtual YControl* CreateCoordinateAnimSlider(const QRP_Coordinate& record);
    virtual YControl* CreateCoordinateAnimSlideSwitch(const QRP_Coordinate& record);
    virtual YControl* CreateCoordinateAnimToggleSwitch(const QRP_Coordinate& record);
    // Records with one tag share one radio group; the factory answers it.
    virtual YControl* CreateCoordinateAnimRadioButton(const QRP_Coordinate& record);
    virtual YControl* CreateCoordinateFontTextEdit(const QRP_Coordinate& record);
    virtual YControl* CreateCoordinateDrawTextEdit(const QRP_Coordinate& record);
    virtual YControl* CreateCoordinateAnimMatrixMenu(const QRP_Coordinate& record);
    virtual YControl* CreateCoordinateDrawMatrixMenu(const QRP_Coordinate& record);
    virtual YControl* CreateCoordinateCustomControl(const QRP_Coordinate& record);
    // The appliers take the narrow drawing or widget class they configure, not YControl, so one
    // applier serves pictures, dials, sliders and menus alike. Each of them ignores a null target.
    // They are virtual, and the factories call them on the editor, so an override affects all the
    // kinds that use it.
    virtual void SetCoordinateMouseEnableRect(const QRP_Coordinate& record, YControl* control);
    virtual void SetCoordinateFrontBitmap(const QRP_Coordinate& record, YDrawBack* draw);
    virtual void SetCoordinateFrontAnimBitmap(const QRP_Coordinate& record, YDrawAnim* draw);
    virtual void SetCoordinateFrontKnobBitmap(const QRP_Coordinate& record, YDrawKnob* draw);
    virtual void SetCoordinateFrontFontBitmap(const QRP_Coordinate& record, YDrawAsciiFont* draw);
    virtual void SetCoordinateBackBitmap(const QRP_Coordinate& record, YDrawBack* draw);
    virtual void SetCoordinateTextColor(const QRP_Coordinate& record, YDrawText* draw);
    virtual void SetCoordinateBackColor(const QRP_Coordinate& record, YDrawBack* draw);
    virtual void SetCoordinateDialInfo(const QRP_Coordinate& record, YDial* dial);
    virtual void SetCoordinateSliderInfo(const QRP_Coordinate& record, YSlider* slider);
    virtual void SetCoordinateToggleSwitchInfo(const QRP_Coordinate& record, YToggleSwitch* toggle);
    virtual void SetCoordinateTextEditInfo(const QRP_Coordinate& record, YTextEdit* edit);

    // Null until a root view exists. Layout records handled before then lose their controls,
    // because AddCoordinate deletes what the pane tree did not take.
    YView* GetRootView() const { return mRootView; }
    // Starts null, and the tooltip stays the editor's property, so callers test the pointer and
    // never delete it.
    YTooltip* GetTooltip() const { return mTooltip; }

protected:
    // Null until a storage has been supplied, so a derived editor has to test it before reading
    // parameters.
    YParameterStorageBase* GetParameterStorage() const { return mStorage; }
    // Whether the editor owns the pane (it is in the pane tree).
    bool HoldsPane(const YPane* pane) const { return mPanes.HasObject(pane); }
    // Null until SetEditorProperty_VuBuffer supplies a buffer, and null again if it is handed
    // null.
    YVuBuffer* GetVuBuffer() const { return mVuBuffer; }

private:
    void TrackMouseOver(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time);
    void ForgetPane(YPane* pane);

    YEditorWrapper* mWrapper;  // not owned
    YParameterStorageBase* mStorage = nullptr;
    YVuBuffer* mVuBuffer = nullptr;
    YTooltip* mTooltip = nullptr;  // owned
    // Declared ahead of mControls and mVuMeters on purpose of lifetime: members are destroyed in
    // reverse order, so those two lists go before the collection that owns the panes they point
    // to.
    YTemplatePaneCollection<YPane> mPanes;  // owns every pane
    YTemplateBitmapCollection<YBitmap> mBitmaps;  // owns every bitmap
    // Borrowed pointers to panes that mPanes owns. Several controls may carry one tag, which is
    // why a lookup by tag takes a start index and may need repeating to find the wanted class.
    YTemplatePaneCollection<YControl> mControls;
    YTemplatePaneCollection<YControl> mVuMeters;
    YView* mRootView = nullptr;
    // The four references from here to mLastEditPane point into mPanes without owning anything,
    // and null means none. Each must be cleared before its pane is deleted, or later events would
    // be routed to freed memory.
    YPane* mFocusPane = nullptr;
    YPane* mDragPane = nullptr;
    YPane* mHoverPane = nullptr;
    YPane* mLastEditPane = nullptr;
    std::vector<float> mCurrentValues;
    std::vector<float> mLastValues;
    bool mOpen = false;
    long mWidth = 0;
    long mHeight = 0;
    bool mBusy = false;
    bool mDropFocus = false;
    bool mDecaying = false;
    bool mPluginPower = true;
    float mVuTarget = 1.0f;
    float mVuCoef = 0.0f;
    // Zero until the first SetEditorProperty_NumChannels call, so code that divides by it or
    // indexes with it must handle zero.
    long mNumChannels = 0;
};
