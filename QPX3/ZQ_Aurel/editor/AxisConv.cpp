/*
 * Turns a point into fractions u and v of a source rectangle, then maps them to a base point plus
 * two edge vectors, (mA, mE) for u and (mF, mC) for v. SetAxisX leaves mE and SetAxisY leaves mF
 * at its former value, so set that one too before calling GetPoint.
 */
#include "AxisConv.h"

void AxisConv::SetInput(float x0, float y0, float x1, float y1, float bx, float by)
{
    mXSpan = x1 - x0;
    mXOrigin = x0;
    mYSpan = y1 - y0;
    mYOrigin = y0;
    mB = bx;
    mD = by;
}

void AxisConv::SetAxisX(float x0, float y0, float x1, float y1, float bx, float by, float xd, float yd, float k)
{
    SetInput(x0, y0, x1, y1, bx, by);
    mA = k;
    mC = yd - by;
    mF = xd - bx;
}

void AxisConv::SetAxisX(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t bx, int64_t by, int64_t xd,
                        int64_t yd, int64_t k)
{
    SetAxisX(float(x0), float(y0), float(x1), float(y1), float(bx), float(by), float(xd), float(yd), float(k));
}

void AxisConv::SetAxisY(float x0, float y0, float x1, float y1, float bx, float by, float xd, float yd, float k)
{
    SetInput(x0, y0, x1, y1, bx, by);
    mA = xd - bx;
    mE = yd - by;
    mC = k;
}

void AxisConv::SetAxisY(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t bx, int64_t by, int64_t xd,
                        int64_t yd, int64_t k)
{
    SetAxisY(float(x0), float(y0), float(x1), float(y1), float(bx), float(by), float(xd), float(yd), float(k));
}

void AxisConv::GetPoint(float& x, float& y) const
{
    // A rectangle without width or height gives 0 here instead of a division by zero. Both
    // fractions are taken before x and y are overwritten.
    const float u = mXSpan != 0 ? (x - mXOrigin) / mXSpan : 0.0f;
    const float v = mYSpan != 0 ? (y - mYOrigin) / mYSpan : 0.0f;
    x = mA * u + mF * v + mB;
    y = mE * u + mC * v + mD;
}

void AxisConv::GetPoint(int64_t& x, int64_t& y) const
{
    float fx = float(x), fy = float(y);
    GetPoint(fx, fy);
    x = static_cast<int64_t>(fx);
    y = static_cast<int64_t>(fy);
}
