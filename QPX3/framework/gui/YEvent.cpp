/*
 * Shifts points and rectangles between editor coordinates, which the platform back-end speaks, and
 * the local coordinates of the pane that currently has the event, using the event's origin.
 */
#include "framework/gui/YEvent.h"

YPoint& YEvent::ConvertGlobalToLocalPoint(YPoint& point)
{
    // With the origin at (10, 20), editor point (15, 50) becomes local (5, 30).
    return point = QRP_Offset(point, YPoint{-mOrigin.h, -mOrigin.v});
}

YPoint& YEvent::ConvertLocalToGlobalPoint(YPoint& point)
{
    return point = QRP_Offset(point, mOrigin);
}

YRect& YEvent::ConvertGlobalToLocalRect(YRect& rect)
{
    return rect = QRP_Offset(rect, YPoint{-mOrigin.h, -mOrigin.v});
}

YRect& YEvent::ConvertLocalToGlobalRect(YRect& rect)
{
    return rect = QRP_Offset(rect, mOrigin);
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
    // Converted on a copy, because the conversion writes into its argument.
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
    // Puts back the origin saved at construction, whatever nested panes have set since.
    mEvent->SetOrigin(mSaved);
    mEvent = nullptr;
}
