#pragma once

// The system-wide colour value: four floats, red, green, blue and alpha, nominally 0 to 1 and
// never clamped when stored (packing clamps). Alpha 1 is opaque.

#include <cmath>
#include <ios>
#include <ostream>

class RenColour
{
public:
    // Black, opaque.
    RenColour() noexcept = default;
    // A grey level l gives (l, l, l, 1).
    explicit RenColour(float grey) noexcept : r_(grey), g_(grey), b_(grey) {}
    RenColour(float red, float green, float blue, float alpha = 1.0f) noexcept
        : r_(red), g_(green), b_(blue), a_(alpha)
    {
    }

    float r() const noexcept { return r_; }
    float g() const noexcept { return g_; }
    float b() const noexcept { return b_; }
    float alpha() const noexcept { return a_; }
    void r(float red) noexcept { r_ = red; }
    void g(float green) noexcept { g_ = green; }
    void b(float blue) noexcept { b_ = blue; }
    void alpha(float alpha) noexcept { a_ = alpha; }

    // This colour becomes the linear blend of c1 at key x1 and c2 at key x2 for the value x;
    // x outside [x1, x2] extrapolates. Equal keys are the caller's to avoid.
    void interpolate(float x, const RenColour& c1, float x1, const RenColour& c2, float x2) noexcept
    {
        const float t = (x - x1) / (x2 - x1);
        const float s = 1.0f - t;
        r_ = t * c2.r_ + s * c1.r_;
        g_ = t * c2.g_ + s * c1.g_;
        b_ = t * c2.b_ + s * c1.b_;
        a_ = t * c2.a_ + s * c1.a_;
    }

    // Every channel differs by less than 0.001.
    bool isNearlyEqual(const RenColour& other) const noexcept
    {
        constexpr float tolerance = 0.001f;
        return std::fabs(r_ - other.r_) < tolerance && std::fabs(g_ - other.g_) < tolerance &&
               std::fabs(b_ - other.b_) < tolerance && std::fabs(a_ - other.a_) < tolerance;
    }

    static const RenColour& black() { static const RenColour c(0, 0, 0, 1); return c; }
    static const RenColour& white() { static const RenColour c(1, 1, 1, 1); return c; }
    static const RenColour& red() { static const RenColour c(1, 0, 0, 1); return c; }
    static const RenColour& green() { static const RenColour c(0, 1, 0, 1); return c; }
    static const RenColour& blue() { static const RenColour c(0, 0, 1, 1); return c; }
    static const RenColour& yellow() { static const RenColour c(1, 1, 0, 1); return c; }
    static const RenColour& cyan() { static const RenColour c(0, 1, 1, 1); return c; }
    static const RenColour& magenta() { static const RenColour c(1, 0, 1, 1); return c; }

private:
    float r_ = 0.0f;
    float g_ = 0.0f;
    float b_ = 0.0f;
    float a_ = 1.0f;
};

// "RenColour: (r,g,b)" with two significant digits; ", a=" and the alpha before the ")" only
// when the alpha is below 1 or not a number. The stream's precision is restored afterwards.
inline std::ostream& operator<<(std::ostream& out, const RenColour& colour)
{
    const std::streamsize precision = out.precision(2);
    out << "RenColour: (" << colour.r() << "," << colour.g() << "," << colour.b();
    if (!(colour.alpha() >= 1.0f))
        out << ", a=" << colour.alpha();
    out << ")";
    out.precision(precision);
    return out;
}
