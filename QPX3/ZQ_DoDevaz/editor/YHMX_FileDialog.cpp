/*
 * Shows a manager's flat select list as a scrolling window of rows and lets the user highlight one
 * entry and confirm it. Drawing, hit tests and scrolling share the index of the first visible row,
 * and the knob is derived from it. The highlight is either a folder or a file, held as a data
 * pointer, so it survives rebuilds of the list that shift rows. A press names one part; drag calls
 * repeat or move it, and release runs its action and clears it. Confirming stores the file in the
 * manager, sets the OK flag and then broadcasts, in that order.
 */
#include "YHMX_FileDialog.h"

#include "ZQ_DoDevaz/FBLD.h"

#include "framework/gui/YEvent.h"

#include <algorithm>

namespace {

const char kFBLDFontName[] = "Arial";

// Right and bottom edges are outside, so two rects that share an edge do not both claim a point:
// 0..10 takes 0 and 9 but not 10.
bool Contains(const YRect& r, const YPoint& p)
{
    return r.left <= p.h && p.h < r.right && r.top <= p.v && p.v < r.bottom;
}

bool IsFile(const FBLD_Data* data) { return data && !data->IsFolder(); }

}  // namespace

// The dialog returned here has no manager and zero rows, so IsUsable() stays false until
// SetFBLDManager and SetMaxDispLine have both been called.
YHMX_FileDialog* YHMX_FileDialog::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* background)
{
    auto* dialog = new YHMX_FileDialog(editor, rect, tag);
    dialog->SetBackBitmap(background);
    return dialog;
}

YHMX_FileDialog* YHMX_FileDialog::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* background,
                                         FBLD_Manager* manager, const YRect& ok, const YRect& cancel,
                                         const YRect& list, long visibleRows, YBitmap* okBitmap,
                                         YBitmap* cancelBitmap)
{
    // Checked before anything is allocated, so a refusal leaves nothing to free.
    if (!manager || visibleRows < 1)
        return nullptr;
    YHMX_FileDialog* dialog = Create(editor, rect, tag, background);
    dialog->SetFBLDManager(manager);
    dialog->SetMaxDispLine(visibleRows);
    // OK takes three frames (idle, confirmable, pressed) and Cancel two. The scroll parts keep
    // their empty rects, which contain no point, until SetPartsInfo places them.
    dialog->SetPartsInfo(kPartOk, okBitmap, 3, ok);
    dialog->SetPartsInfo(kPartCancel, cancelBitmap, 2, cancel);
    dialog->SetPartsInfo(kPartList, nullptr, 0, list);
    return dialog;
}

YHMX_FileDialog::YHMX_FileDialog(YGuiEditor* editor, const YRect& rect, long tag) : YControl(editor, rect, tag) {}

YHMX_FileDialog::~YHMX_FileDialog() = default;

// The icon rect is an offset within a row, not a dialog position: DrawListBox adds the row's
// origin to it. Its width also sets where the names start.
void YHMX_FileDialog::SetFolderInfo(YBitmap* icon, const YRect& iconRect, long frames, long gap)
{
    mFolderIcon = icon;
    mFolderIconRect = iconRect;
    mFolderIconFrames = frames;
    mIconGap = gap;
}

void YHMX_FileDialog::SetMaxDispLine(long rows)
{
    if (rows >= 1)
        mRows = rows;
}

// The rect serves as both the drawing target and the hit area, and its height is the distance
// between the frames stacked in the bitmap.
void YHMX_FileDialog::SetPartsInfo(long index, YBitmap* bitmap, long frameCount, const YRect& rect)
{
    if (index < 0 || index >= kPartCount)
        return;
    mParts[index] = Part{bitmap, frameCount, rect};
}

// The insets shrink only the painted knob; hit tests use the full rect.
void YHMX_FileDialog::SetKnobInfo(long insetX, long insetY, unsigned char r, unsigned char g, unsigned char b)
{
    mKnobInsetX = insetX;
    mKnobInsetY = insetY;
    mKnobColour = YColor{r, g, b, 0};
}

void YHMX_FileDialog::SetFBLDManager(FBLD_Manager* manager)
{
    // The highlight points into the old manager's data, so it is dropped on a change. Setting the
    // same manager again keeps it.
    if (manager != mManager)
        mCursorFolder = mSelectedFile = nullptr;
    mManager = manager;
}

// Zero without a manager, which is why the loops and bounds checks based on it may use mManager
// without a test of their own.
long YHMX_FileDialog::Count() const { return mManager ? static_cast<long>(mManager->GetSelectList().size()) : 0; }

bool YHMX_FileDialog::InsidePart(long index, const YPoint& point) const
{
    return Contains(mParts[index].rect, point);
}

// ---- selection -------------------------------------------------------------------

FBLD_Data* YHMX_FileDialog::GetSelectData() const { return IsFile(mSelectedFile) ? mSelectedFile : nullptr; }

// At most one of the two pointers is set, so the order of this test does not hide a highlight.
FBLD_Data* YHMX_FileDialog::GetSelectDispInfo() const { return mCursorFolder ? mCursorFolder : mSelectedFile; }

// Setting one pointer clears the other; null clears both. The const is cast away because the
// highlighted entry may later be opened, closed or handed to the manager.
void YHMX_FileDialog::SetSelectInfo(const FBLD_Data* data)
{
    auto* d = const_cast<FBLD_Data*>(data);
    mCursorFolder = d && d->IsFolder() ? d : nullptr;
    mSelectedFile = d && !d->IsFolder() ? d : nullptr;
}

// True when the highlighted file is already the manager's current one, compared by pointer.
// Confirming it would change nothing, so CanConfirm() and the Enter key use this to hold back.
bool YHMX_FileDialog::CheckSelectData() const
{
    const FBLD_Data* current = mManager ? mManager->GetSelectData() : nullptr;
    return IsFile(current) && current == GetSelectDispInfo();
}

long YHMX_FileDialog::FBLD_DataToSelectListIndex(const FBLD_Data* data) const
{
    const long n = Count();
    for (long i = 0; i < n; ++i) {
        const FBLD_Select* entry = mManager->GetSelectList()[size_t(i)];
        if (entry && entry->GetData() == data)
            return i;
    }
    return -1;
}

// Any index may be passed. KeyDown relies on null to notice that a step has gone past either end
// of the list.
FBLD_Data* YHMX_FileDialog::SelectListIndexToFBLD_Data(long index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    const FBLD_Select* entry = mManager->GetSelectList()[size_t(index)];
    return entry ? entry->GetData() : nullptr;
}

// Looks only at direct children of folders that have a row of their own. A closed folder is
// searched too, which lets ChangeSelectDispData find the one it must open.
FBLD_Data* YHMX_FileDialog::SearchFolder(const FBLD_Data* data) const
{
    const long n = Count();
    for (long i = 0; i < n; ++i) {
        FBLD_Data* folder = SelectListIndexToFBLD_Data(i);
        if (!folder || !folder->IsFolder())
            continue;
        const FBLD_Data::DataList& children = folder->GetDataList();
        if (std::find(children.begin(), children.end(), data) != children.end())
            return folder;
    }
    return nullptr;
}

void YHMX_FileDialog::ChangeSelectDispData()
{
    if (!mManager)
        return;
    mSelectedFile = mManager->GetSelectData();
    FBLD_Data* folder = SearchFolder(mSelectedFile);
    // The folder has to be open and the list rebuilt before centering, which looks up the file's
    // row in that list.
    if (folder && !folder->IsFolderOpen()) {
        folder->SetFolderOpen(true);
        mManager->MakeSelectList();
    }
    // Keeps to a single highlight. With no current data in the manager, a highlighted folder stays
    // as it is.
    if (mSelectedFile)
        mCursorFolder = nullptr;
    CenterDispSelectData();
}

void YHMX_FileDialog::RefreshSelection()
{
    ChangeSelectDispData();
    WantUpdate(true);
}

void YHMX_FileDialog::Show()
{
    if (IsShow())
        return;
    // Cleared on opening rather than on closing, so IsDialogOk() can still be read after the
    // dialog has closed.
    mDialogOk = false;
    ChangeSelectDispData();
    YControl::Show();
}

// OK and Cancel broadcast the same value; a listener tells them apart with IsDialogOk().
void YHMX_FileDialog::OnDialogClose() { BroadcastValueChanged(GetTag(), 0.0f); }

void YHMX_FileDialog::OnDialogOk(const FBLD_Data* data)
{
    if (!IsFile(data) || !mManager)
        return;
    // The manager and the flag must be up to date before the broadcast, since a listener may read
    // both from within it.
    mManager->SetSelectData(const_cast<FBLD_Data*>(data));
    mDialogOk = true;
    OnDialogClose();
}

void YHMX_FileDialog::ChangeFolderOpenClose(FBLD_Data* folder, bool update)
{
    if (!folder || !folder->IsFolder() || !mManager)
        return;
    folder->SetFolderOpen(!folder->IsFolderOpen());
    mManager->MakeSelectList();
    // Closing a folder can leave the window past the end. With 10 rows, top 10 and 20 entries
    // shrinking to 15, 10 + 10 >= 15 moves the top to 5. ListTail does nothing when the list is
    // shorter than the window, so ListHead covers that case.
    if (mTop + mRows >= Count())
        ListTail();
    if (mRows > Count())
        ListHead();
    WantUpdate(update);
}

// The index counts from the start of the list, not from the first visible row. Returns false, with
// nothing changed, when no entry is there.
bool YHMX_FileDialog::PickRow(long index)
{
    FBLD_Data* data = IsUsable() ? SelectListIndexToFBLD_Data(index) : nullptr;
    if (!data)
        return false;
    SetSelectInfo(data);
    if (data->IsFolder())
        ChangeFolderOpenClose(data, false);
    WantUpdate(true);
    return true;
}

// ---- scrolling -------------------------------------------------------------------

bool YHMX_FileDialog::ListHead()
{
    const bool changed = mTop != 0;
    mTop = 0;
    return changed;
}

// Returns true whenever the entries fill the window, even if it was already at the tail; unlike
// ListHead, the result does not say that something moved.
bool YHMX_FileDialog::ListTail()
{
    const long n = Count();
    if (n < mRows)
        return false;
    mTop = n - mRows;
    return true;
}

// Keeps the top within 0..n - mRows and returns whether it moved. With 20 entries, 8 rows and top
// 10, a delta of 8 gives 18, which is cut to 12.
bool YHMX_FileDialog::ListScroll(long delta)
{
    const long n = Count();
    if (n < mRows)
        return false;
    long next = mTop + delta;
    if (next < 0)
        next = 0;
    if (next + mRows >= n)
        next = n - mRows;
    if (next == mTop)
        return false;
    mTop = next;
    return true;
}

void YHMX_FileDialog::CenterDispSelectData()
{
    const long n = Count();
    const FBLD_Data* shown = GetSelectDispInfo();
    if (!shown) {
        mTop = 0;
        return;
    }
    const long i = FBLD_DataToSelectListIndex(shown);
    // A highlight already in view leaves the window alone. Otherwise it goes to the middle: with
    // 30 entries and 10 rows, row 27 gives 27 - 5 = 22, which is cut to 20.
    if (i >= 0 && (i < mTop || i >= mTop + mRows)) {
        mTop = i - mRows / 2;
        if (mTop < 0)
            mTop = 0;
        else if (mTop + mRows >= n)
            mTop = n - mRows;
    }
    // Also corrects the top when the highlight has no row or the list has become shorter than the
    // window.
    mTop = n < mRows ? 0 : std::min(mTop, n - mRows);
}

// Derives the knob rect from the current top, so it must run before the rect is drawn or
// hit-tested. A track 200 high with 50 entries and 10 rows gives a knob of 40; top 20 puts it (200
// - 40) * 20 / 40 = 80 below the track's top. When everything fits, the knob fills the track.
void YHMX_FileDialog::SetKnobSize()
{
    const YRect& track = mParts[kPartTrack].rect;
    YRect knob = track;
    const long n = Count();
    if (n > mRows && mRows >= 1) {
        const long trackH = track.bottom - track.top;
        long knobH = static_cast<long>(float(trackH) / float(n) * float(mRows));
        // Keeps the knob large enough to grab in a long list.
        knobH = std::max(knobH, 7L);
        long offset = static_cast<long>(float(trackH - knobH) * float(mTop) / float(n - mRows));
        offset = std::max(0L, std::min(offset, trackH - knobH));
        knob.top = track.top + offset;
        knob.bottom = knob.top + knobH;
    }
    mParts[kPartKnob].rect = knob;
}

long YHMX_FileDialog::GetRowPitch() const
{
    const YRect& list = mParts[kPartList].rect;
    // A list 109 high with 10 rows gives 10.9, rounded to 11, the same step as the 10 + 1 used by
    // DrawListBox.
    return mRows < 1 ? 0 : static_cast<long>(float(list.bottom - list.top) / float(mRows) + 0.5f);
}

long YHMX_FileDialog::RowAt(const YPoint& point) const
{
    const long pitch = GetRowPitch();
    if (!IsUsable() || pitch < 1 || !InsidePart(kPartList, point))
        return -1;
    const long row = (point.v - mParts[kPartList].rect.top) / pitch + mTop;
    return row < Count() ? row : -1;
}

// ---- drawing ---------------------------------------------------------------------

void YHMX_FileDialog::DrawListBox(YCanvas* canvas, unsigned long)
{
    // Also guards the division by mRows below, as this method can be called without going through
    // Draw.
    if (!IsUsable())
        return;
    const YRect& list = mParts[kPartList].rect;
    const long rowH = (list.bottom - list.top) / mRows;
    const long iconW = mFolderIconRect.right - mFolderIconRect.left;
    const long iconH = mFolderIconRect.bottom - mFolderIconRect.top;
    const FBLD_Data* shown = GetSelectDispInfo();
    const long n = Count();
    for (long k = 0; k < mRows && mTop + k < n; ++k) {
        const FBLD_Select* entry = mManager->GetSelectList()[size_t(mTop + k)];
        FBLD_Data* data = entry ? entry->GetData() : nullptr;
        if (!data)
            continue;
        // The extra 1 leaves a one-pixel gap between the highlight bars of neighbouring rows.
        const long top = list.top + k * (rowH + 1);
        const YRect row = {list.left, top, list.right, top + rowH};
        if (data == shown) {
            canvas->SetColor(mSelectColour, 255);
            canvas->FillRect(row);
        }
        if (data->IsFolder()) {
            canvas->SetFont(kFBLDFontName, mFontSize + 1, kQRP_FontBold);
            if (mFolderIcon) {
                const long dx = list.left + mIconGap / 2, dy = top + (rowH - iconH) / 2;
                const YRect icon = {mFolderIconRect.left + dx, mFolderIconRect.top + dy, mFolderIconRect.right + dx,
                                    mFolderIconRect.bottom + dy};
                // The bitmap holds the closed icon on top and the open one directly below it.
                canvas->DrawBitmap(mFolderIcon, icon, YPoint{0, data->IsFolderOpen() ? iconH : 0});
            }
        } else {
            canvas->SetFont(kFBLDFontName, mFontSize, 0);
        }
        // Each layer indents by the font size plus half the gap, less 1. With icon width 12, gap
        // 4, font size 8 and layer 2, the name starts 12 + 4 + 2 * 9 = 34 from the list's left
        // edge.
        const long textLeft =
            list.left + iconW + mIconGap + entry->GetLayerNo() * (mFontSize + mIconGap / 2 - 1);
        canvas->SetColor(mFontColour, 255);
        canvas->DrawText(data->GetName(), YRect{textLeft, row.top, list.right, row.bottom},
                         kQRP_AlignLeft | kQRP_AlignMiddle);
    }
}

void YHMX_FileDialog::DrawParts(YCanvas* canvas, unsigned long)
{
    for (long i = 0; i < kPartCount; ++i) {
        const Part& part = mParts[i];
        const long height = part.rect.bottom - part.rect.top;
        if (part.bitmap) {
            long y = 0;
            // OK shows its last frame while pressed, its second when there is something to confirm
            // and its first otherwise. With three frames of height 20 the source offsets are 40,
            // 20 and 0.
            if (i == kPartOk) {
                if (mPressed == kPartOk)
                    y = (part.frameCount - 1) * height;
                else if (CanConfirm())
                    y = height;
            } else if (mPressed == i) {
                y = height;
            }
            canvas->DrawBitmap(part.bitmap, part.rect, YPoint{0, y});
        } else if (i == kPartTrack) {
            // A track without a bitmap paints the knob instead, resized here because the top may
            // have moved since the last draw.
            SetKnobSize();
            const YRect& k = mParts[kPartKnob].rect;
            canvas->SetColor(mKnobColour, 255);
            canvas->FillRect(
                YRect{k.left + mKnobInsetX, k.top + mKnobInsetY, k.right - mKnobInsetX, k.bottom - mKnobInsetY});
        }
    }
}

void YHMX_FileDialog::Draw(YCanvas* canvas, unsigned long time)
{
    YRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    if (mBackground)
        canvas->DrawBitmap(mBackground, r, kQRP_Point00);
    if (!IsUsable())
        return;
    DrawListBox(canvas, time);
    DrawParts(canvas, time);
}

// ---- mouse -----------------------------------------------------------------------

void YHMX_FileDialog::EndPress()
{
    mPressPoint = mLastPoint = YPoint{0, 0};
    // From here on MouseDragged returns early. The repeat count is left alone, as MouseDown resets
    // it.
    mPressed = -1;
    mTopAtPress = 0;
    WantUpdate(true);
}

bool YHMX_FileDialog::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time)
{
    if (!IsUsable())
        return false;
    mPressed = -1;
    mPressPoint = mLastPoint = point;
    mTopAtPress = mTop;
    mRepeatCount = -1;
    mRepeatTime = time + kFirstRepeatMs;
    if (buttons & kQRP_ButtonPrimary) {
        // The knob must match the current top before the hit test. It lies on the track, and its
        // lower index lets it win the search there.
        SetKnobSize();
        for (long i = 0; i < kPartCount; ++i) {
            if (!InsidePart(i, point))
                continue;
            mPressed = i;
            break;
        }
        switch (mPressed) {
        case kPartList:
            // List presses are finished at once, so later drag calls have no part to act on.
            mPressed = -1;
            return MouseListBox(event, point, buttons, modifiers, time);
        case kPartKnob:
            if (Count() <= mRows)
                mPressed = -1;
            break;
        case kPartTrack: {
            const YRect& knob = mParts[kPartKnob].rect;
            // The direction is fixed at the press, so paging stops once the knob reaches the
            // pointer instead of turning back.
            mPageStep = point.v < knob.top ? -mRows : (point.v >= knob.bottom ? mRows : 0);
            break;
        }
        case kPartOk:
            if (!CanConfirm())
                mPressed = -1;
            break;
        default:
            break;
        }
        if (mPressed == kPartOk || mPressed == kPartCancel || (mPressed >= kPartTop && mPressed <= kPartDown))
            WantUpdate(true);
    }
    // Makes the first arrow or track step right away.
    return MouseDragged(event, point, buttons, modifiers, time);
}

bool YHMX_FileDialog::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                   unsigned long time)
{
    if (mPressed < 0)
        return true;
    if (!(point == mLastPoint)) {
        if (mPressed == kPartKnob)
            return MouseScrollBar(event, point, buttons, modifiers, time);
        if (InsidePart(mPressed, point) || mPressed == kPartTrack) {
            mLastPoint = point;
            return true;
        }
        // Leaving the part cancels the press: with no part set, MouseUp only clears the state. The
        // track is exempt, so paging goes on while the pointer strays from it.
        mPressed = -1;
        MouseUp(event, point, buttons, modifiers, time);
        return false;
    }
    // Unsigned: the press's repeat time lies in the future, so the first
    // step is due at once.
    const unsigned long delay = mRepeatCount > 0 ? kRepeatMs : kFirstRepeatMs;
    // The count runs from -1 at the press to 0 after the first step and 1 after the second, where
    // it stays. The waits are therefore none, then 500 ms, then 150 ms each.
    const bool due = time - mRepeatTime >= delay;
    if (!due)
        return true;
    if (mPressed == kPartUp || mPressed == kPartDown) {
        if (ListScroll(mPressed == kPartUp ? -1 : 1)) {
            WantUpdate(true);
            mRepeatTime = time;
            AdvanceRepeat();
        }
    } else if (mPressed == kPartTrack) {
        mRepeatTime = time;
        AdvanceRepeat();
        MouseScrollBar(event, point, buttons, modifiers, time);
    }
    return true;
}

bool YHMX_FileDialog::MouseScrollBar(YEvent*, const YPoint& point, long, long, unsigned long)
{
    const long n = Count();
    SetKnobSize();
    const YRect& knob = mParts[kPartKnob].rect;
    if (mPressed == kPartTrack) {
        if (mPageStep < 0 && point.v < knob.top) {
            mTop += mPageStep;
            // Reaching an end also ends the press, so the held button stops repeating.
            if (mTop < 0) {
                mTop = 0;
                mPressed = -1;
            }
        } else if (mPageStep > 0 && point.v >= knob.bottom) {
            mTop += mPageStep;
            if (mTop + mRows > n) {
                mTop = std::max(0L, n - mRows);
                mPressed = -1;
            }
        }
    } else if (mPressed == kPartKnob) {
        const long dy = point.v - mPressPoint.v;
        const YRect& track = mParts[kPartTrack].rect;
        const long free = (track.bottom - track.top) - (knob.bottom - knob.top);
        if (dy != 0 && free > 0 && n > mRows) {
            // Measured from the press, not from the last event, so rounding does not add up. With
            // 50 entries, 10 rows and 160 pixels of free track, moving 40 pixels scrolls 40 * 40 /
            // 160 = 10 rows from where the press began.
            long top = mTopAtPress + static_cast<long>(float(n - mRows) * float(dy) / float(free));
            mTop = std::max(0L, std::min(top, n - mRows));
            mLastPoint = point;
        }
    }
    WantUpdate(true);
    return true;
}

bool YHMX_FileDialog::MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    switch (mPressed) {
    case kPartOk: OnDialogOk(GetSelectData()); break;
    case kPartCancel: OnDialogClose(); break;
    case kPartTop: ListHead(); break;
    case kPartBottom: ListTail(); break;
    case kPartUp:
    case kPartDown:
        // A count of -1 means the held press has made no step yet, so release tries one; otherwise
        // a single click would scroll twice.
        if (mRepeatCount == -1)
            ListScroll(mPressed == kPartUp ? -1 : 1);
        break;
    case kPartTrack:
        if (mRepeatCount == -1)
            MouseScrollBar(event, point, buttons, modifiers, time);
        break;
    default: break;
    }
    // Has to come last, because the cases above read mPressed. It also touches members after the
    // close broadcast, so the dialog must outlive that call.
    EndPress();
    return false;
}

bool YHMX_FileDialog::MouseListBox(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                   unsigned long time)
{
    const YRect& list = mParts[kPartList].rect;
    const long pitch = GetRowPitch();
    if (pitch < 1)
        return false;
    const long row = (point.v - list.top) / pitch + mTop;
    // A press below the last entry keeps the highlight.
    if (row >= Count()) {
        WantUpdate(true);
        return true;
    }
    FBLD_Data* data = SelectListIndexToFBLD_Data(row);
    if (data && (buttons & (kQRP_ButtonPrimary | kQRP_ButtonDoubleClick)))
        SetSelectInfo(data);
    const long top = list.top + (row - mTop) * pitch;
    const bool inRow = top <= point.v && point.v < top + pitch;
    const long iconW = mFolderIconRect.right - mFolderIconRect.left;
    const long iconEnd = list.left + iconW + mIconGap;
    const bool inIcon = list.left <= point.h && point.h < iconEnd;
    // Tested before the plain press, because a double-click arriving through MouseDown carries the
    // primary flag as well. On a folder it toggles only to the right of the icon, while a plain
    // press toggles only on it.
    if (data && (buttons & kQRP_ButtonDoubleClick)) {
        if (data->IsFolder()) {
            if (inRow && iconEnd < point.h && point.h < list.right)
                ChangeFolderOpenClose(data, false);
        } else {
            // Plays the double-click as a press and release of OK. For the file that is already
            // current, -1 makes MouseUp just clear the press.
            mPressed = CheckSelectData() ? -1 : kPartOk;
            MouseUp(event, point, buttons, modifiers, time);
        }
    } else if (data && (buttons & kQRP_ButtonPrimary)) {
        if (data->IsFolder() && inRow && inIcon)
            ChangeFolderOpenClose(data, false);
    }
    WantUpdate(true);
    return true;
}

bool YHMX_FileDialog::MouseWheel(YEvent*, const YPoint& point, long distance, unsigned long)
{
    if (!IsUsable() || !(InsidePart(kPartList, point) || InsidePart(kPartTrack, point)))
        return false;
    // A positive distance moves towards the head of the list. False is returned when the window
    // was already at its limit.
    const bool scrolled = ListScroll(-distance);
    if (scrolled)
        WantUpdate(true);
    return scrolled;
}

// ---- keys ------------------------------------------------------------------------

bool YHMX_FileDialog::KeyDown(YEvent*, char, long, long key, unsigned long)
{
    if (!IsUsable())
        return false;
    // Handled before the highlight is looked up, so Escape closes the dialog even with nothing
    // highlighted.
    if (key == kQRP_KeyEscape) {
        OnDialogClose();
        return true;
    }
    FBLD_Data* shown = GetSelectDispInfo();
    const long index = FBLD_DataToSelectListIndex(shown);
    // Without a highlight that has a row, there is nothing to step from or confirm, so the key is
    // left untaken.
    if (!shown || index < 0)
        return false;
    long step = 0;
    switch (key) {
    case kQRP_KeyUp: step = -1; break;
    case kQRP_KeyDown: step = 1; break;
    case kQRP_KeyPageUp: step = -mRows; break;
    case kQRP_KeyPageDown: step = mRows; break;
    default: break;
    }
    if (step != 0) {
        const long target = index + step;
        if (FBLD_Data* data = SelectListIndexToFBLD_Data(target)) {
            SetSelectInfo(data);
            // Scrolls just far enough to show the target: with top 0 and 10 rows, target 10
            // scrolls by 10 - 10 + 1 = 1.
            if (target < mTop)
                ListScroll(target - mTop);
            else if (target >= mTop + mRows)
                ListScroll(target - (mTop + mRows) + 1);
        } else {
            // Past an end, the page keys go to the first or last entry, while the line keys keep
            // the highlight where it is.
            if (key == kQRP_KeyPageUp)
                SetSelectInfo(SelectListIndexToFBLD_Data(0));
            else if (key == kQRP_KeyPageDown)
                SetSelectInfo(SelectListIndexToFBLD_Data(Count() - 1));
            CenterDispSelectData();
        }
        WantUpdate(true);
        return true;
    }
    // Folders take only Left when open and Right when closed; Enter on a folder is not taken.
    if (shown->IsFolder()) {
        if ((key == kQRP_KeyLeft && shown->IsFolderOpen()) || (key == kQRP_KeyRight && !shown->IsFolderOpen())) {
            ChangeFolderOpenClose(shown, true);
            return true;
        }
        return false;
    }
    if (key == kQRP_KeyEnter || key == kQRP_KeyReturn) {
        // Enter on the current file is taken but leaves the dialog open.
        if (!CheckSelectData())
            OnDialogOk(shown);
        return true;
    }
    return false;
}
