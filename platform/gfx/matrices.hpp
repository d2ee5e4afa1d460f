#pragma once
// Left-handed projection matrices over an off-centre window (row vectors, depth 0 to 1).

#include "platform/gfx/types.hpp"

namespace platform::gfx
{

// [2n/(r-l) 0 0 0; 0 2n/(t-b) 0 0; (l+r)/(l-r) (t+b)/(b-t) f/(f-n) 1; 0 0 nf/(n-f) 0]
Matrix* perspectiveOffCenterLH(Matrix* pOut, float left, float right, float bottom, float top, float zNear, float zFar);
// [2/(r-l) 0 0 0; 0 2/(t-b) 0 0; 0 0 1/(f-n) 0; (l+r)/(l-r) (t+b)/(b-t) n/(n-f) 1]
Matrix* orthoOffCenterLH(Matrix* pOut, float left, float right, float bottom, float top, float zNear, float zFar);

} // namespace platform::gfx
