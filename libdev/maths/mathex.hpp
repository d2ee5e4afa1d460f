#pragma once
// Constants and the sign classification shared by the whole maths library.

class Mathex
{
public:
    static constexpr double PI = 3.141592653589793;
    static constexpr double PI_MUL_2 = 2.0 * PI;
    static constexpr double PI_DIV_2 = PI / 2.0;
};

// 0 when v > MexEpsilon, 1 when v < -MexEpsilon, 2 otherwise (within tolerance of zero).
int mexClassifySign(float v);
