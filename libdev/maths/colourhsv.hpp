#pragma once
// A colour as hue (degrees), saturation and value, converted to and from renderer colours.
// A grey has no hue: the flag says so and the hue field keeps what it held.

#include <iosfwd>

#include "render/colour.hpp"

class ColourHSV
{
public:
    // All zero, hue undefined.
    ColourHSV() = default;

    // Alpha is ignored.
    void fromRGB(const RenColour& c);
    // Alpha 1; only the saturation decides whether the hue is used.
    void toRGB(RenColour& out) const;
    RenColour toRGB() const;

    bool hueDefined() const { return hueDefined_; }
    double hue() const { return hue_; }
    double saturation() const { return saturation_; }
    double value() const { return value_; }

    // Marks the hue defined and wraps it into [0, 360] (360 itself stays); a value that is not
    // finite is stored as 0.
    void setHue(double h);
    // A saturation of exactly 0 makes the hue undefined.
    void setSaturation(double s);
    void setValue(double v);

private:
    bool hueDefined_ = false;
    double hue_ = 0.0;
    double saturation_ = 0.0;
    double value_ = 0.0;
};

std::ostream& operator<<(std::ostream& o, const ColourHSV& c);
