#pragma once

// The system-wide colour value: four floats, red, green, blue and alpha, nominally 0 to 1 and
// never clamped when stored (packing clamps). Alpha 1 is opaque.

#include "persistence/constructor.hpp"
#include "persistence/fundamental.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ios>
#include <ostream>

// The device alpha factor: one process-wide factor on the alpha of every packed colour, 1 unless
// a translucent (fading) object is being drawn. Main thread only.
namespace ren_impl
{
inline float alphaFactor = 1.0f;
inline bool alphaFactorChanged = false;
} // namespace ren_impl

inline void renSetAlphaFactor(float factor) noexcept
{
    ren_impl::alphaFactor = factor;
    ren_impl::alphaFactorChanged = factor != 1.0f;
}
inline float renAlphaFactor() noexcept { return ren_impl::alphaFactor; }
inline bool renAlphaFactorChanged() noexcept { return ren_impl::alphaFactorChanged; }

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
    // Read from a stream: made as the grey level 0 first.
    explicit RenColour(PerConstructor) noexcept : RenColour(0.0f) {}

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

    // 0xAARRGGBB: every channel clamped to [0, 1], the alpha times the device alpha factor,
    // each rounded to the nearest byte (ties to even).
    std::uint32_t asD3DColour() const noexcept { return asD3DColourWithAlpha(a_); }
    // The same with the given alpha in place of the colour's own.
    std::uint32_t asD3DColourWithAlpha(float alpha) const noexcept
    {
        const std::uint32_t a = byteOf(renAlphaFactor() * clamped(alpha) * 255.0f);
        return a << 24 | byteOf(clamped(r_) * 255.0f) << 16 | byteOf(clamped(g_) * 255.0f) << 8 |
               byteOf(clamped(b_) * 255.0f);
    }
    static RenColour fromD3DColour(std::uint32_t colour) noexcept
    {
        return RenColour(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                         float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
    }

    static const char* perClassName() { return "RenColour"; }
    friend void perWrite(PerOstream& out, const RenColour& colour)
    {
        perWriteRaw(out, colour.r_);
        perWriteRaw(out, colour.g_);
        perWriteRaw(out, colour.b_);
        perWriteRaw(out, colour.a_);
    }
    friend void perRead(PerIstream& in, RenColour& colour)
    {
        perReadRaw(in, colour.r_);
        perReadRaw(in, colour.g_);
        perReadRaw(in, colour.b_);
        perReadRaw(in, colour.a_);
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
    // NaN clamps to 0.
    static float clamped(float v) noexcept { return v >= 0.0f ? std::min(v, 1.0f) : 0.0f; }
    static std::uint32_t byteOf(float v) noexcept
    {
        return std::uint32_t(std::nearbyint(std::min(std::max(v, 0.0f), 255.0f)));
    }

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
