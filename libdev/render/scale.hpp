#pragma once

// Three scale factors with two cached flags (uniform, unity) that let drawing skip scaling work.
// The operations that compute a new scale refresh the flags; code that writes the factors
// directly refreshes them itself through isUniform and isUnity.

#include "platform/gfx/types.hpp"

#include <iosfwd>

class MexTransform3d;
class MexVec3;
class PerIstream;
class PerOstream;

class RenScale
{
public:
    // (1, 1, 1), uniform and unity.
    RenScale() = default;
    RenScale(const RenScale&) = default;
    RenScale& operator=(const RenScale&) = default;

    float x() const { return x_; }
    float y() const { return y_; }
    float z() const { return z_; }
    // Direct writes: the cached flags are left as they are.
    void x(float value) { x_ = value; }
    void y(float value) { y_ = value; }
    void z(float value) { z_ = value; }

    // The cached flags, and setting them from the factors' current values or by hand.
    bool unityFlag() const { return unity_; }
    bool uniformFlag() const { return uniform_; }
    void uniformFlag(bool on) { uniform_ = on; }
    void unityFlag(bool on) { unity_ = on; }
    void recomputeFlags();

    // Every pair of factors within the renderer tolerance.
    bool isUniform() const;
    // x within the tolerance of 1, and either the cached uniform flag or y and z as well.
    bool isUnity() const;
    float average() const;

    // This = a times b, factor by factor.
    void multiply(const RenScale& a, const RenScale& b);
    // s seen through the rotation rows of t.
    void composeWith(const RenScale& s, const MexTransform3d& t);

    // Each leaves its argument alone while the cached unity flag is set.
    void applyTo(MexVec3& v) const;
    void applyToRows(platform::gfx::Matrix& m) const;
    void applyUniformToRows(platform::gfx::Matrix& m) const;
    // Rows 0 to 2 divided by x, y, z whatever the flags; a zero factor multiplies by 1e15.
    void applyInverseToRows(platform::gfx::Matrix& m) const;

    static const char* perClassName() { return "RenScale"; }
    friend void perWrite(PerOstream& out, const RenScale& scale);
    friend void perRead(PerIstream& in, RenScale& scale);

    friend std::ostream& operator<<(std::ostream& out, const RenScale& scale);

private:
    float x_ = 1.0f;
    float y_ = 1.0f;
    float z_ = 1.0f;
    bool unity_ = true;
    bool uniform_ = true;
};
