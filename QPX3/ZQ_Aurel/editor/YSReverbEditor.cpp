/*
 * Builds the reverb panel, keeps its view state between openings and carries device changes from
 * other threads to the controls. Open needs the reverb storage; it creates the graph before the
 * handles and zoom controls, which are tied to it, then pushes type, zoom, autozoom and box state
 * through the Change methods. The zoom and autozoom tags reach the graph through SetParameter,
 * while device changes wait in a locked queue that DoIdle empties on the GUI thread. Close writes
 * the view state back and clears the control pointers, which the Change methods test before use.
 */
#include "YSReverbEditor.h"

#include "HandleGeometry.h"
#include "YSReverbGraph.h"
#include "YSReverbKnob.h"

#include "ZQ_Aurel/YSReverbStorage.h"

#include "ItemIds.h"

#include <cmath>
#include <cstdio>

// Entry i labels kGraph_ZoomRange[i] in the graph, so "3s" at index 3 goes with a maximum of 3000.
// A new range has to be added to both tables, to kZoomResolution and to the clamp in ChangeZoom.
const char* const ZOOM_TEXT[9] = {"500ms", "1s", "2s", "3s", "4s", "5s", "10s", "25s", "50s"};

namespace {

const char* const kBackHall = "Back_Hall.png";
const char* const kBackRoom = "Back_Room.png";
const char* const kBackPlate = "Back_Plate.png";
const char* const kFontChars = "0123456789 .,=/*-+[]mskHz";
// The height, 402 - 30 = 372, is also the frame height given for Grid.png. The handles are created
// with this same rectangle, so their track and cursor positions share the graph's coordinates.
const YRect kGraphRect = {13, 30, 517, 402};
// The zoom menu's resolution: one step per range.
const float kZoomResolution = 1.0f / 9.0f;
// Equal to the height of the box rectangle in CreateSReverbParaBox, 117 - 25 = 92; keep the two in
// step.
const long kParaBoxTypeStep = 92;
const char* const kAboutVersion = "1.0.0";
const char* const kAboutSecond = "Korvane Aurel reverb for the ZQ640";

struct ReadoutRow {
    long tag;
    YRect rect;
    YPoint picture;
};

// Each picture point is the read-out's position inside the box rectangle, whose corner is (215,
// 25): tag 0 at (315, 32) gives (100, 7). Moving a read-out means changing both. The tags index
// mReadouts, so they must stay within 0..9.
const ReadoutRow kReadouts[] = {
    {0, {315, 32, 357, 41}, {100, 7}},   {4, {315, 92, 357, 101}, {100, 67}}, {1, {315, 47, 357, 56}, {100, 22}},
    {5, {452, 32, 494, 41}, {237, 7}},   {6, {452, 47, 494, 56}, {237, 22}},  {3, {315, 77, 357, 86}, {100, 52}},
    {7, {452, 62, 494, 71}, {237, 37}},  {8, {452, 77, 494, 86}, {237, 52}},  {2, {315, 62, 357, 71}, {100, 37}},
    {9, {452, 92, 494, 101}, {237, 67}},
};

} // namespace

// The build type stays fixed for the editor's life, while mShownType follows the device and is set
// back to the build type by Open.
YSReverbEditor::YSReverbEditor(YEditorWrapper* wrapper, long type)
    : YOldHoverGuiEditor(wrapper), mBuildType(type), mShownType(type)
{
    SetSize(kRevEditorWidth, kRevEditorHeight);
}

YSReverbEditor::~YSReverbEditor() = default;

// Fills the table that ChangeType indexes by reverb type: 0 hall, 1 room, 2 plate. Open calls it
// before anything reads the table; a null entry makes ChangeType leave the background as it is.
long YSReverbEditor::SetMonoStereoInfo()
{
    mBackNames[0] = kBackHall;
    mBackNames[1] = kBackRoom;
    mBackNames[2] = kBackPlate;
    return 0;
}

// The colour key is set on the bitmap itself, so magenta areas become see-through wherever that
// bitmap is drawn. A null from GetBitmap is returned to the caller unchanged.
YBitmap* YSReverbEditor::Picture(const char* name, bool magentaKey)
{
    YBitmap* bitmap = GetBitmap(name);
    if (bitmap && magentaKey) {
        bitmap->SetTransparentColor(kQRP_MagentaColor);
        bitmap->SetTransparentMode(true);
    }
    return bitmap;
}

void YSReverbEditor::Open()
{
    // The cast gives null both when there is no storage and when the storage is of another class,
    // so one test covers the two cases.
    mStorage = dynamic_cast<YSReverbStorage*>(GetParameterStorage());
    if (!mStorage) {
        // Without the reverb storage there is no value conversion and no
        // view state: build nothing rather than dereference it.
        mOpenError = "the reverb editor needs the reverb parameter storage";
        return;
    }
    mOpenError = "";
    SetMonoStereoInfo();
    MakeBackground(kBackHall);
    mBackgroundName = kBackHall;
    for (const char* name : mBackNames)
        Picture(name);

    // The graph comes first: the handles take mGraph at creation, and the zoom buttons and menu
    // register themselves with it without a null check.
    CreateSReverbGraph();
    CreateSReverbKnob();
    CreateSReverbSlider();
    CreateSReverbVuMeter();
    CreateSReverbZoomButton();
    CreateSReverbMatrixMenu();
    CreateSReverbParaBox();
    CreateSReverbAboutDisp();

    // Each opening starts from the build's type, even if the device had selected another one
    // before the editor was closed.
    mShownType = mBuildType;
    ChangeType(mBuildType);
    // Zoom is restored before autozoom. With autozoom on, SetAutozoom then fits the range to the
    // current reverb time and may replace the stored zoom; with it off, the stored zoom stays.
    ChangeZoom(mStorage->GetZoom());
    ChangeAutozoom(mStorage->IsAutozoom());
    ChangeParaBoxOpen(mStorage->IsParaBoxOpen());
}

void YSReverbEditor::Close()
{
    // After an Open that built nothing, these pointers are null and the stored view state is left
    // untouched.
    if (mStorage && mGraph && mBox) {
        mStorage->SetZoom(mGraph->GetZoom());
        mStorage->SetAutozoom(mGraph->IsAutozoom());
        mStorage->SetParaBoxOpen(mBox->IsOpen());
    }
    // Only the pointers are dropped here, nothing is deleted. A null mStorage also makes DoIdle
    // discard device ids until the next Open.
    mStorage = nullptr;
    mGraph = nullptr;
    mBox = nullptr;
    mZoomMenu = nullptr;
    mAbout = nullptr;
    for (YSReverbKnob*& k : mKnobs)
        k = nullptr;
    for (YSReverbTextEdit*& r : mReadouts)
        r = nullptr;
    mTypeList.clear();
}

void YSReverbEditor::CreateSReverbGraph()
{
    // The nine frames of Grid.png match the nine zoom ranges; the graph picks the frame by its
    // zoom index when it draws.
    mGraph = YSReverbGraph::Create(this, kGraphRect, kQRP_DefaultTag, mShape, mBuildType, Picture("Grid.png"), 9, 372,
                                   YPoint{0, 0});
    AddEditorControl(mGraph);
}

void YSReverbEditor::CreateSReverbKnob()
{
    YBitmap* font = Picture("Font_edit.png", true);
    for (const AurelHandleGeometry& k : kAurelHandles) {
        YSReverbKnob* knob = YSReverbKnob::Create(
            this, kGraphRect, k.tag, mShape, mGraph, YRect{0, 0, k.width, k.height}, YPoint{k.cursorH, k.cursorV},
            YPoint{k.trackStartH, k.trackStartV}, YPoint{k.trackEndH, k.trackEndV},
            YRect{k.textLeft, k.textTop, k.textRight, k.textBottom}, Picture(k.strip, true), k.frames, k.height,
            YPoint{0, 0}, font, kFontChars, 6, 9, 18, YPoint{0, 0});
        AddEditorControl(knob);
        // The handle's tag is the array index, so the tags in kAurelHandles must stay within 0..9.
        mKnobs[k.tag] = knob;
    }
}

void YSReverbEditor::CreateSReverbZoomButton()
{
    struct Row {
        long tag;
        YRect rect;
        const char* strip;
    };
    const Row rows[] = {{kRevTag_ZoomOut, {484, 387, 501, 402}, "ZoomOut.png"},
                        {kRevTag_ZoomIn, {501, 387, 518, 402}, "ZoomIn.png"}};
    for (const Row& r : rows) {
        YSReverbZoomButton* b = YSReverbZoomButton::Create(this, r.rect, r.tag, Picture(r.strip), 2, 15, YPoint{0, 0});
        AddEditorControl(b);
        mTypeList.push_back(b);
        // The buttons sit on the graph's lower right corner, so the graph must draw them again
        // after painting itself. Without this registration a graph redraw would cover them.
        mGraph->AddOverlapControl(b);
    }
}

void YSReverbEditor::CreateSReverbMatrixMenu()
{
    mZoomMenu = YSReverbMatrixMenu::Create(this, YRect{434, 387, 484, 402}, kRevTag_ZoomMenu, Picture("Zoom_text.png"),
                                           9, 15, YPoint{0, 0}, 0, 4);
    for (const char* item : ZOOM_TEXT)
        mZoomMenu->AddItem(item);
    mZoomMenu->SetResolution(kZoomResolution);
    mZoomMenu->SetItemizedValue(mStorage->GetZoom());
    AddEditorControl(mZoomMenu);
    mTypeList.push_back(mZoomMenu);
    mGraph->AddOverlapControl(mZoomMenu);
    // As an overlap control the menu is redrawn with the graph; as a zoom control it also receives
    // each new index, so it follows the zoom buttons and autozoom.
    mGraph->AddZoomControl(mZoomMenu);
}

void YSReverbEditor::CreateSReverbOnOffButton()
{
    YSReverbOnOffButton* b = YSReverbOnOffButton::Create(this, YRect{434, 373, 518, 387}, kRevTag_Autozoom,
                                                         Picture("AutozoomSW.png"), 2, 14, YPoint{0, 0}, 2, 12);
    b->SetBoolValue(mStorage->IsAutozoom());
    AddEditorControl(b);
    mTypeList.push_back(b);
    mGraph->AddOverlapControl(b);
    mGraph->AddAutozoomControl(b);
}

void YSReverbEditor::CreateSReverbAboutDisp()
{
    AddEditorControl(YClickButton::Create(this, YRect{14, 6, 74, 21}, kRevTag_AboutButton, kQRP_ClickButton_Press, 200));
    char version[256];
    std::snprintf(version, sizeof version, "Aurel Ver %s", kAboutVersion);
    mAbout = YSReverbAboutPicture::Create(this, YRect{0, 0, kRevEditorWidth, kRevEditorHeight}, kRevTag_AboutPicture,
                                          Picture("saur_bak_vr.png"), YPoint{0, 0}, version,
                                          YRect{20, 410, 180, 421}, kAboutSecond, YRect{20, 424, 640, 435}, 10,
                                          YColor{255, 255, 255, 0});
    // The picture and the click area below are created hidden and shown only by the about button,
    // in ListenToValueChanged.
    mAbout->Hide();
    AddHoverControl(mAbout);
    // This click area spans the whole panel, so while the picture is up a click anywhere closes
    // it.
    YClickButton* close =
        YClickButton::Create(this, YRect{0, 0, kRevEditorWidth, kRevEditorHeight}, kRevTag_AboutClose, 1, 200);
    close->SetWheelEnabled(false);
    close->Hide();
    AddHoverControl(close);
}

void YSReverbEditor::CreateSReverbParaBox()
{
    mBox = YSReverbParaBox::Create(this, YRect{0, 0, kRevEditorWidth, kRevEditorHeight}, kQRP_DefaultTag,
                                   YRect{215, 25, 511, 117}, Picture("ParaBox_open.png"), Picture("ParaBox_close.png"),
                                   Picture("ParaBox_move.png"), YRect{215, 2, 511, 25}, Picture("Type_open.png"),
                                   Picture("Type_close.png"), YRect{513, 2, 528, 25}, Picture("Dial.png"), 2, 23);
    AddHoverControl(mBox);
    mTypeList.push_back(mBox);

    YBitmap* font = Picture("Font_para.png", true);
    YBitmap* back = Picture("ParaBox_open.png");
    for (const ReadoutRow& r : kReadouts) {
        YSReverbTextEdit* edit = YSReverbTextEdit::Create(this, r.rect, r.tag, font, kFontChars, 6, 9, 18,
                                                          YPoint{0, 0}, 2);
        // The read-out gets the open box picture and its own offset in it, because it lies on top
        // of that picture.
        edit->SetParaBoxBitmap(back, r.picture, kParaBoxTypeStep);
        AddHoverControl(edit);
        mBox->AddOverlapControl(edit);
        mTypeList.push_back(edit);
        mReadouts[r.tag] = edit;
    }
}

void YSReverbEditor::ChangeType(long type)
{
    for (YSReverbType* t : mTypeList)
        t->ChangeType(type);
    if (type >= 0 && type <= 2 && GetMainView() && mBackNames[type]) {
        SetBackground(mBackNames[type]);
        mBackgroundName = mBackNames[type];
        WantUpdate(true);
    }
}

// Clamping here lets the zoom buttons step blindly: one step out from index 8 stays at 8, and one
// step in from 0 stays at 0.
void YSReverbEditor::ChangeZoom(long index)
{
    index = index < 0 ? 0 : index > 8 ? 8 : index;
    if (mGraph)
        mGraph->SetZoom(index);
}

void YSReverbEditor::ChangeAutozoom(bool on)
{
    if (mGraph)
        mGraph->SetAutozoom(on);
}

void YSReverbEditor::ChangeParaBoxOpen(bool open)
{
    if (mBox)
        mBox->SetOpen(open);
}

void YSReverbEditor::SetParameter(long index, float value)
{
    YOldHoverGuiEditor::SetParameter(index, value);
    switch (index) {
    // Parameter 3 is the room size and tag 0 the reverb time, whose controls are redrawn as well
    // although their own value did not change.
    case 3:
        WantUpdateByTag(0, true);
        break;
    case kRevTag_ZoomMenu: {
        const float r = kZoomResolution;
        long zoom = 0;
        // Recovers the item count from the resolution: 1 / (1/9) + 0.5 truncates to 9. A value of
        // 0.5 then gives 4.5, cut to index 4 or "4s"; a value of 1.0 gives 9, which the clamp
        // brings back to 8.
        const long n = r > 0 ? static_cast<long>(1.0f / r + 0.5f) : 0;
        if (n > 1) {
            zoom = static_cast<long>(n * value);
            zoom = zoom < 0 ? 0 : zoom > n - 1 ? n - 1 : zoom;
        }
        ChangeZoom(zoom);
        break;
    }
    case kRevTag_ZoomOut:
        // A higher index is a longer time range, so zooming out adds one and zooming in subtracts
        // one.
        if (mGraph)
            ChangeZoom(mGraph->GetZoom() + 1);
        break;
    case kRevTag_ZoomIn:
        if (mGraph)
            ChangeZoom(mGraph->GetZoom() - 1);
        break;
    case kRevTag_Autozoom:
        ChangeAutozoom(value >= 0.5f);
        break;
    default:
        break;
    }
}

void YSReverbEditor::ListenToValueChanged(long tag, float value)
{
    YOldHoverGuiEditor::ListenToValueChanged(tag, value);
    if (tag == kRevTag_AboutButton) {
        ShowByTag(kRevTag_AboutClose);
        ShowByTag(kRevTag_AboutPicture);
        WantUpdate(true);
    } else if (tag == kRevTag_AboutClose) {
        HideByTag(kRevTag_AboutClose);
        HideByTag(kRevTag_AboutPicture);
        WantUpdate(true);
    }
}

void YSReverbEditor::QueueDeviceParameter(long index, float value)
{
    std::lock_guard<std::mutex> lock(mQueueLock);
    mQueue.push_back(Pending{false, index, value});
}

// The double in Pending holds any 32-bit value exactly, which a float could not do above 2^24.
void YSReverbEditor::QueueDeviceChange(uint16_t id, uint32_t value)
{
    std::lock_guard<std::mutex> lock(mQueueLock);
    mQueue.push_back(Pending{true, id, static_cast<double>(value)});
}

void YSReverbEditor::DoCommand(long command, const void* data)
{
    // The command number arrives with kQRP_EditorCommandBase already subtracted. The change is
    // only queued here, so the controls are not touched until DoIdle.
    if (command == kQRP_EditorProperty_DeviceParameterChange - kQRP_EditorCommandBase && data) {
        const auto* change = static_cast<const QRP_DeviceParameterChange*>(data);
        QueueDeviceChange(change->id, change->value);
    }
}

void YSReverbEditor::DoIdle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    std::vector<Pending> pending;
    {
        // The lock covers only the swap, so threads that queue values never wait for the controls
        // to update. Values queued from here on are handled at the next idle, and the order of
        // arrival is kept.
        std::lock_guard<std::mutex> lock(mQueueLock);
        pending.swap(mQueue);
    }
    YParameterStorageBase* storage = GetParameterStorage();
    for (const Pending& p : pending) {
        long index = p.index;
        float value = static_cast<float>(p.value);
        if (p.byDeviceId) {
            // The reverb type never reaches the storage from here. A type outside 0..2, one
            // already shown or one that arrives while the editor is closed is dropped.
            if (p.index == FxRevType) {
                const long type = static_cast<long>(p.value);
                if (type >= 0 && type <= 2 && type != mShownType && IsOpen()) {
                    mShownType = type;
                    ChangeType(type);
                    if (mGraph)
                        mGraph->SetReverbType(type);
                    WantUpdate(true);
                }
                continue;
            }
            if (!mStorage)
                continue;
            // Turns the device id into a parameter index. Ids without an index in the storage are
            // dropped, and the device value is then normalised for that index.
            index = mStorage->M7QIndexToQRPIndex(static_cast<uint16_t>(p.index));
            if (index < 0 || index >= mStorage->GetNumParameters())
                continue;
            value = mStorage->YLibToNormalized(index, value);
        }
        // The storage keeps the device's value, so the idle's comparison
        // with the storage does not undo it.
        if (storage && index >= 0 && index < storage->GetNumParameters())
            storage->SetNormalizedValue(index, value);
        // While the editor is closed only the storage takes the value.
        if (IsOpen())
            SetParameter(index, value);
    }
    YOldHoverGuiEditor::DoIdle(event, point, buttons, modifiers, time);
}
