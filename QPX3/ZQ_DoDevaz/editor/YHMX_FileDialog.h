// The spot-data dialog: a list of the spot-data folders and files with OK
// and Cancel. A click picks a row (a folder opens or closes); OK closes the
// dialog with the picked file, Cancel restores the selection it opened with.
// OK is refused while no file other than the current one is picked.
//
// [editor thread] Every operation.
#pragma once

#include "framework/gui/YCanvas.h"
#include "framework/gui/YControl.h"

#include <string>

class FBLD_Manager;
class FBLD_Data;

class YHMX_FileDialog : public YControl {
public:
    enum { kPartOk = 0, kPartCancel = 1, kPartList = 2 };

    // Refuses (null) a missing manager or fewer than one visible row.
    static YHMX_FileDialog* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* background,
                                   FBLD_Manager* manager, const YRect& ok, const YRect& cancel, const YRect& list,
                                   long visibleRows, YBitmap* okBitmap, YBitmap* cancelBitmap);

    // A null manager is refused: the dialog keeps the one it has.
    void SetManager(FBLD_Manager* manager)
    {
        if (manager)
            mManager = manager;
    }
    // Called when the dialog is shown: remembers the selection to restore.
    void Begin(const char* currentName);
    bool IsDialogOk() const { return mOk; }
    long GetRowPitch() const { return mPitch; }
    long GetTopRow() const { return mTop; }
    long RowAt(const YPoint& point) const;
    // Picks the entry of a visible row; folders open or close.
    bool PickRow(long row);
    bool CanConfirm() const;
    void RefreshSelection() { WantUpdate(true); }

    void Draw(YCanvas* canvas, unsigned long time) override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;

private:
    YHMX_FileDialog(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* background, FBLD_Manager* manager,
                    const YRect& ok, const YRect& cancel, const YRect& list, long visibleRows, YBitmap* okBitmap,
                    YBitmap* cancelBitmap);
    void Finish(bool ok);
    long Count() const;

    YBitmap* mBackground;
    FBLD_Manager* mManager;  // not owned
    YRect mOkRect;
    YRect mCancelRect;
    YRect mList;
    long mRows;
    long mPitch;
    YBitmap* mOkBitmap;
    YBitmap* mCancelBitmap;
    long mTop = 0;
    bool mOk = false;
    FBLD_Data* mInitial = nullptr;
    std::string mCurrent;
};
