/*
 * Turns a float into a sign code; values exactly at either tolerance give 2.
 */
#include "maths/mathex.hpp"

#include "maths/epsilon.hpp"

int mexClassifySign(float v)
{
    const float epsilon = MexEpsilon::instance();
    if (v > epsilon)
        return 0;
    if (v < -epsilon)
        return 1;
    return 2;
}
