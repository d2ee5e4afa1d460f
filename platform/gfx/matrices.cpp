/*
 * Fills the caller's matrix with a left-handed projection for row vectors and returns the same
 * pointer, so a call can be nested in an expression.
 */
#include "platform/gfx/matrices.hpp"

namespace platform::gfx
{

Matrix* perspectiveOffCenterLH(Matrix* pOut, float l, float r, float b, float t, float n, float f)
{
    Matrix& m = *pOut;
    m = Matrix{};
    m.m[0][0] = 2.0f * n / (r - l);
    m.m[1][1] = 2.0f * n / (t - b);
    m.m[2][0] = (l + r) / (l - r);
    m.m[2][1] = (t + b) / (b - t);
    m.m[2][2] = f / (f - n);
    // Copies view z into w, so the later divide gives depth 0 at n and 1 at f.
    m.m[2][3] = 1.0f;
    m.m[3][2] = n * f / (n - f);
    return pOut;
}

Matrix* orthoOffCenterLH(Matrix* pOut, float l, float r, float b, float t, float n, float f)
{
    Matrix& m = *pOut;
    m = Matrix{};
    m.m[0][0] = 2.0f / (r - l);
    m.m[1][1] = 2.0f / (t - b);
    m.m[2][2] = 1.0f / (f - n);
    m.m[3][0] = (l + r) / (l - r);
    m.m[3][1] = (t + b) / (b - t);
    m.m[3][2] = n / (n - f);
    m.m[3][3] = 1.0f;
    return pOut;
}

} // namespace platform::gfx
