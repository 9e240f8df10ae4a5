// An affine map of a rectangle onto a parallelogram: the reverb graph's
// floor and left wall.
#pragma once

#include <cstdint>

class AxisConv {
public:
    void SetAxisX(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t bx, int64_t by, int64_t xd, int64_t yd,
                  int64_t k);
    void SetAxisX(float x0, float y0, float x1, float y1, float bx, float by, float xd, float yd, float k);
    void SetAxisY(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t bx, int64_t by, int64_t xd, int64_t yd,
                  int64_t k);
    void SetAxisY(float x0, float y0, float x1, float y1, float bx, float by, float xd, float yd, float k);
    // The caller clears the coefficient the setter leaves.
    void SetE(float e) { mE = e; }
    void SetF(float f) { mF = f; }

    void GetPoint(float& x, float& y) const;
    // Both results truncated toward zero.
    void GetPoint(int64_t& x, int64_t& y) const;

private:
    void SetInput(float x0, float y0, float x1, float y1, float bx, float by);

    float mXSpan = 1, mXOrigin = 0, mYSpan = 1, mYOrigin = 0;
    float mA = 0, mB = 0, mC = 0, mD = 0, mE = 0, mF = 0;
};
