// The spot-data dialog: the spot-data folders and files as an indented list
// with expandable folders, a scroll bar of separate parts (to first, to last,
// line up, line down, track and knob) and OK and Cancel. The user highlights
// an entry; OK, a double-click, Enter or Return confirm a file other than
// the current spot data: it becomes the manager's selected data and the
// dialog asks the editor to close it (value broadcast with its tag).
//
// Held arrows and track presses repeat on the drag calls the editor makes on
// every idle tick: at the press, 500 ms later, then every 150 ms.
//
// A missing manager or fewer than one visible row is refused at every entry
// point (nothing drawn but the background, no input taken).
#pragma once

#include "framework/gui/YCanvas.h"
#include "framework/gui/YControl.h"

class FBLD_Manager;
class FBLD_Data;

// [main thread] all methods.
class YHMX_FileDialog : public YControl {
public:
    enum {
        kPartOk = 0,
        kPartCancel = 1,
        kPartList = 2,
        kPartTop = 3,
        kPartBottom = 4,
        kPartUp = 5,
        kPartDown = 6,
        kPartKnob = 7,
        kPartTrack = 8,
        kPartCount = 9,
    };
    enum { kFirstRepeatMs = 500, kRepeatMs = 150 };

    static YHMX_FileDialog* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* background);
    // The whole set-up in one call; null for a missing manager or fewer than
    // one visible row.
    static YHMX_FileDialog* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* background,
                                   FBLD_Manager* manager, const YRect& ok, const YRect& cancel, const YRect& list,
                                   long visibleRows, YBitmap* okBitmap, YBitmap* cancelBitmap);

    YHMX_FileDialog(YGuiEditor* editor, const YRect& rect, long tag);
    ~YHMX_FileDialog() override;

    void Show() override;
    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override { Draw(canvas, time); }
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time) override;
    bool KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;

    virtual void SetBackBitmap(YBitmap* bitmap) { mBackground = bitmap; }
    virtual long GetFontPix() const { return mFontSize; }
    virtual void SetFontPix(long size) { mFontSize = size; }
    virtual void SetFontColor(unsigned char r, unsigned char g, unsigned char b) { mFontColour = YColor{r, g, b, 0}; }
    virtual void SetSelectColor(unsigned char r, unsigned char g, unsigned char b)
    {
        mSelectColour = YColor{r, g, b, 0};
    }
    virtual void SetFolderInfo(YBitmap* icon, const YRect& iconRect, long frames, long gap);
    // Fewer than one row is refused: the dialog keeps what it has.
    virtual void SetMaxDispLine(long rows);
    // An index outside 0..8 is ignored.
    virtual void SetPartsInfo(long index, YBitmap* bitmap, long frameCount, const YRect& rect);
    virtual void SetKnobInfo(long insetX, long insetY, unsigned char r, unsigned char g, unsigned char b);
    // Null leaves the dialog unusable until a manager is set.
    virtual void SetFBLDManager(FBLD_Manager* manager);
    virtual FBLD_Data* GetSelectData() const;
    virtual bool IsDialogOk() const { return mDialogOk; }
    virtual void ChangeSelectDispData();
    virtual void DrawListBox(YCanvas* canvas, unsigned long time);
    virtual void DrawParts(YCanvas* canvas, unsigned long time);
    virtual void SetKnobSize();
    virtual bool ListHead();
    virtual bool ListTail();
    virtual bool ListScroll(long delta);
    virtual void CenterDispSelectData();
    virtual long FBLD_DataToSelectListIndex(const FBLD_Data* data) const;
    virtual FBLD_Data* SelectListIndexToFBLD_Data(long index) const;
    virtual bool MouseListBox(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time);
    virtual bool MouseScrollBar(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time);
    virtual void SetSelectInfo(const FBLD_Data* data);
    virtual FBLD_Data* GetSelectDispInfo() const;
    virtual FBLD_Data* SearchFolder(const FBLD_Data* data) const;
    virtual void ChangeFolderOpenClose(FBLD_Data* folder, bool update);
    virtual void OnDialogOk(const FBLD_Data* data);
    virtual void OnDialogClose();
    virtual bool CheckSelectData() const;

    // For the editor and tests.
    bool IsUsable() const { return mManager && mRows >= 1; }
    void SetManager(FBLD_Manager* manager) { SetFBLDManager(manager); }
    long GetTopRow() const { return mTop; }
    long GetVisibleRows() const { return mRows; }
    long GetPressedPart() const { return mPressed; }
    long GetRepeatCount() const { return mRepeatCount; }
    const YRect& GetPartRect(long index) const { return mParts[index].rect; }
    // Rows are drawn rowH + 1 apart; clicks use the rounded pitch.
    long GetRowPitch() const;
    // The list index under a point of the list, or -1.
    long RowAt(const YPoint& point) const;
    // Highlights a list entry, as a press on its icon does (folders toggle).
    bool PickRow(long index);
    // OK would be taken: a file other than the current spot data is highlighted.
    bool CanConfirm() const { return GetSelectData() && !CheckSelectData(); }
    void RefreshSelection();

private:
    struct Part {
        YBitmap* bitmap = nullptr;
        long frameCount = 0;
        YRect rect = {0, 0, 0, 0};
    };
    long Count() const;
    bool InsidePart(long index, const YPoint& point) const;
    void AdvanceRepeat() { mRepeatCount = mRepeatCount < 1 ? mRepeatCount + 1 : 1; }
    void EndPress();

    YBitmap* mBackground = nullptr;
    long mFontSize = 8;
    long mRows = 0;
    long mTop = 0;
    long mTopAtPress = 0;
    Part mParts[kPartCount];
    YBitmap* mFolderIcon = nullptr;
    long mFolderIconFrames = 0;
    YRect mFolderIconRect = {0, 0, 0, 0};
    YColor mFontColour = {255, 255, 255, 0};
    YColor mSelectColour = {0, 255, 255, 0};
    long mIconGap = 0;
    long mKnobInsetX = 0;
    long mKnobInsetY = 0;
    YColor mKnobColour = {28, 42, 57, 0};
    YPoint mPressPoint = {0, 0};
    YPoint mLastPoint = {0, 0};
    long mPressed = -1;
    long mPageStep = 0;
    long mRepeatCount = -1;
    unsigned long mRepeatTime = 0;
    FBLD_Manager* mManager = nullptr;  // not owned
    FBLD_Data* mCursorFolder = nullptr;
    FBLD_Data* mSelectedFile = nullptr;
    bool mDialogOk = false;
};
