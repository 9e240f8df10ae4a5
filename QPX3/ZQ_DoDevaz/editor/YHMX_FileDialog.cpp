#include "YHMX_FileDialog.h"

#include "ZQ_DoDevaz/FBLD.h"

#include "framework/gui/YEvent.h"

#include <cstring>

namespace {

bool Contains(const YRect& r, const YPoint& p)
{
    return r.left <= p.h && p.h < r.right && r.top <= p.v && p.v < r.bottom;
}

}  // namespace

YHMX_FileDialog* YHMX_FileDialog::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* background,
                                         FBLD_Manager* manager, const YRect& ok, const YRect& cancel,
                                         const YRect& list, long visibleRows, YBitmap* okBitmap,
                                         YBitmap* cancelBitmap)
{
    if (!manager || visibleRows < 1 || list.bottom - list.top < visibleRows)
        return nullptr;
    return new YHMX_FileDialog(editor, rect, tag, background, manager, ok, cancel, list, visibleRows, okBitmap,
                               cancelBitmap);
}

YHMX_FileDialog::YHMX_FileDialog(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* background,
                                 FBLD_Manager* manager, const YRect& ok, const YRect& cancel, const YRect& list,
                                 long visibleRows, YBitmap* okBitmap, YBitmap* cancelBitmap)
    : YControl(editor, rect, tag), mBackground(background), mManager(manager), mOkRect(ok), mCancelRect(cancel),
      mList(list), mRows(visibleRows), mPitch((list.bottom - list.top) / visibleRows), mOkBitmap(okBitmap),
      mCancelBitmap(cancelBitmap)
{
}

long YHMX_FileDialog::Count() const { return static_cast<long>(mManager->GetSelectList().size()); }

void YHMX_FileDialog::Begin(const char* currentName)
{
    mOk = false;
    mTop = 0;
    mInitial = mManager->GetSelectData();
    mCurrent = currentName ? currentName : "";
    WantUpdate(true);
}

long YHMX_FileDialog::RowAt(const YPoint& point) const
{
    if (!Contains(mList, point))
        return -1;
    const long row = (point.v - mList.top) / mPitch;
    return row < mRows ? mTop + row : -1;
}

bool YHMX_FileDialog::PickRow(long row)
{
    if (row < 0 || row >= Count())
        return false;
    const FBLD_Select* entry = mManager->GetSelectList()[size_t(row)];
    FBLD_Data* data = entry ? entry->GetData() : nullptr;
    if (!data)
        return false;
    if (data->IsFolder()) {
        data->SetFolderOpen(!data->IsFolderOpen());
        mManager->MakeSelectList();
    } else {
        mManager->SetSelectData(data);
    }
    WantUpdate(true);
    return true;
}

bool YHMX_FileDialog::CanConfirm() const
{
    const FBLD_Data* data = mManager->GetSelectData();
    return data && !data->IsFolder() && mCurrent != data->GetName();
}

void YHMX_FileDialog::Finish(bool ok)
{
    mOk = ok;
    if (!ok)
        mManager->SetSelectData(mInitial);
    BroadcastValueChanged(GetTag(), ok ? 1.0f : 0.0f);
}

void YHMX_FileDialog::Draw(YCanvas* canvas, unsigned long)
{
    YRect r;
    GetSize(r);
    if (mBackground)
        canvas->DrawBitmap(mBackground, r, kQRP_Point00);
    canvas->SetFont("Arial", 11, 0);
    const FBLD_Data* selected = mManager->GetSelectData();
    const long count = Count();
    for (long i = 0; i < mRows && mTop + i < count; ++i) {
        const FBLD_Select* entry = mManager->GetSelectList()[size_t(mTop + i)];
        if (!entry)
            continue;
        const YRect row = {mList.left + 10 * (entry->GetLayerNo() + 1), mList.top + i * mPitch, mList.right,
                           mList.top + (i + 1) * mPitch};
        if (entry->GetData() == selected) {
            canvas->SetColor(YColor{113, 234, 255, 0}, 255);
            canvas->FillRect(YRect{mList.left, row.top, mList.right, row.bottom});
        }
        canvas->SetColor(kQRP_BlackColor, 255);
        canvas->DrawText(entry->GetData() ? entry->GetData()->GetName() : "", row, 1 | 16);
    }
    if (mOkBitmap)
        canvas->DrawBitmap(mOkBitmap, mOkRect, YPoint{0, CanConfirm() ? 0 : 2 * (mOkRect.bottom - mOkRect.top)});
    if (mCancelBitmap)
        canvas->DrawBitmap(mCancelBitmap, mCancelRect, kQRP_Point00);
}

bool YHMX_FileDialog::MouseDown(YEvent*, const YPoint& point, long buttons, long, unsigned long)
{
    if (!(buttons & kQRP_ButtonPrimary))
        return false;
    if (Contains(mOkRect, point)) {
        if (CanConfirm())
            Finish(true);
        return true;
    }
    if (Contains(mCancelRect, point)) {
        Finish(false);
        return true;
    }
    PickRow(RowAt(point));
    return true;
}

bool YHMX_FileDialog::KeyDown(YEvent*, char, long, long key, unsigned long)
{
    if (key == kQRP_KeyReturn || key == kQRP_KeyEnter) {
        if (CanConfirm())
            Finish(true);
        return true;
    }
    if (key == kQRP_KeyEscape) {
        Finish(false);
        return true;
    }
    return false;
}
