/*
 * Helpers with which the plan tests build expected transforms and compare them with what a plan
 * gives. A test evaluates a plan at one time through eval and hands the result to near, together
 * with a transform made by turned or at. The assertion result carries both transforms as text, so
 * a failed check shows them in full.
 */
#pragma once
// Compares transforms element by element, showing both when they differ.

#include "maths/eulerangles.hpp"
#include "maths/quaternion.hpp"
#include "maths/transform3d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

namespace motiontest
{
inline constexpr float PI = std::numbers::pi_v<float>;

// The comparison is written as a negated <=, so an element that is not a number fails too; a plain
// > would let it pass. The first differing element ends the search.
inline testing::AssertionResult near(const MexTransform3d& actual, const MexTransform3d& expected,
                                     float tolerance = 1e-5f)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            if (!(std::fabs(actual.element(row, column) - expected.element(row, column)) <= tolerance))
            {
                std::ostringstream text;
                text << "element (" << row << ", " << column << ")\nactual\n"
                     << actual << "expected\n"
                     << expected;
                return testing::AssertionFailure() << text.str();
            }
    return testing::AssertionSuccess();
}

inline MexTransform3d turned(float x, float y, float z, const MexVec3& axis, float angle)
{
    return MexTransform3d(MexQuaternion(axis, angle), MexPoint3d(x, y, z));
}

inline MexTransform3d at(float x, float y, float z)
{
    return MexTransform3d(MexPoint3d(x, y, z));
}

inline MexTransform3d eval(const class PhysMotionPlan& plan, double t);
} // namespace motiontest

#include "motion/motionplan.hpp"

// Defined below the include because calling transform needs the complete plan class.
inline MexTransform3d motiontest::eval(const PhysMotionPlan& plan, double t)
{
    MexTransform3d result;
    plan.transform(t, &result);
    return result;
}
