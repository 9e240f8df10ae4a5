#include "framework/gui/YEvent.h"

YPoint& YEvent::ConvertGlobalToLocalPoint(YPoint& point)
{
    point.h -= mOrigin.h;
    point.v -= mOrigin.v;
    return point;
}

YPoint& YEvent::ConvertLocalToGlobalPoint(YPoint& point)
{
    point.h += mOrigin.h;
    point.v += mOrigin.v;
    return point;
}

YRect& YEvent::ConvertGlobalToLocalRect(YRect& rect)
{
    rect.left -= mOrigin.h;
    rect.right -= mOrigin.h;
    rect.top -= mOrigin.v;
    rect.bottom -= mOrigin.v;
    return rect;
}

YRect& YEvent::ConvertLocalToGlobalRect(YRect& rect)
{
    rect.left += mOrigin.h;
    rect.right += mOrigin.h;
    rect.top += mOrigin.v;
    rect.bottom += mOrigin.v;
    return rect;
}

void YEvent::GetMouseLocation(YPoint& point)
{
    mImp->GetMouseLocation(point);
    ConvertGlobalToLocalPoint(point);
}

unsigned long YEvent::GetDoubleClickTime()
{
    return mDoubleClickTime != 0 ? mDoubleClickTime : mImp->GetDoubleClickTime();
}

void YEvent::SetCursor(long kind)
{
    if (kind == 0)
        mImp->InitCursor();
    else
        mImp->SetCursor(kind);
}

void YEvent::SetCursorPos(const YPoint& local)
{
    YPoint p = local;
    mImp->SetCursorPos(ConvertLocalToGlobalPoint(p));
}

void YEvent::GetCursorPos(YPoint& point)
{
    mImp->GetCursorPos(point);
    ConvertGlobalToLocalPoint(point);
}

YEventStateSt::YEventStateSt(YEvent* event) : mEvent(event)
{
    mEvent->GetOrigin(mSaved);
}

YEventStateSt::~YEventStateSt()
{
    mEvent->SetOrigin(mSaved);
    mEvent = nullptr;
}
