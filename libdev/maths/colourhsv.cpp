/*
 * Converts between RGB and hue, saturation and value in double precision, and keeps the hue in
 * degrees within one turn. The hue is split into six sectors of 60 degrees, each with its own
 * order of the largest, middle and smallest component. A saturation of 0 marks a grey: both
 * directions test it before any hue arithmetic.
 */
#include "maths/colourhsv.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "base/debugprint.hpp"

void ColourHSV::fromRGB(const RenColour& c)
{
    const double r = c.r();
    const double g = c.g();
    const double b = c.b();
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    value_ = max;
    saturation_ = max != 0.0 ? (max - min) / max : 0.0;
    // Leaving here for greys also keeps delta from being 0 in the divisions below. hue_ is not
    // touched.
    if (saturation_ == 0.0)
    {
        hueDefined_ = false;
        return;
    }

    hueDefined_ = true;
    const double delta = max - min;
    double h;
    // The largest component picks the pair of sectors around its own hue: red 0, green 2, blue 4.
    // For (1, 0, 0.5) h is -0.5, so -30 degrees, which becomes 330.
    if (r == max)
        h = (g - b) / delta;
    else if (g == max)
        h = (b - r) / delta + 2.0;
    else
        h = (r - g) / delta + 4.0;
    h *= 60.0;
    if (h < 0.0)
        h += 360.0;
    hue_ = h;
}

void ColourHSV::toRGB(RenColour& out) const
{
    double r, g, b;
    if (saturation_ == 0.0)
    {
        r = g = b = value_;
    }
    else
    {
        // A hue of 360 is a legal stored value and means the same as 0, so it goes to the first
        // sector. Hue 330 gives h = 5.5, sector 5 and f = 0.5; with saturation and value 1 the
        // result is (1, 0, 0.5).
        const double h = hue_ == 360.0 ? 0.0 : hue_ / 60.0;
        const double i = std::floor(h);
        const double f = h - i;
        const double p = value_ * (1.0 - saturation_);
        const double q = value_ * (1.0 - saturation_ * f);
        const double t = value_ * (1.0 - saturation_ * (1.0 - f));
        switch (static_cast<int>(i))
        {
        case 0:
            r = value_, g = t, b = p;
            break;
        case 1:
            r = q, g = value_, b = p;
            break;
        case 2:
            r = p, g = value_, b = t;
            break;
        case 3:
            r = p, g = q, b = value_;
            break;
        case 4:
            r = t, g = p, b = value_;
            break;
        default:
            r = value_, g = p, b = q;
            break;
        }
    }
    out = RenColour(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f);
}

RenColour ColourHSV::toRGB() const
{
    RenColour c;
    toRGB(c);
    return c;
}

void ColourHSV::setHue(double h)
{
    hueDefined_ = true;
    // Wrapping by whole turns at once gives what adding or subtracting 360 one turn at a time
    // would, and ends for any input.
    if (!std::isfinite(h))
        h = 0.0;
    else if (h < 0.0)
    {
        // fmod keeps the sign of its first argument: -390 leaves -30 and becomes 330, while -720
        // leaves zero and becomes 0.
        h = std::fmod(h, 360.0);
        h = h < 0.0 ? h + 360.0 : 0.0;
    }
    else if (h > 360.0)
    {
        h = std::fmod(h, 360.0);
        // Whole turns above 360 end at 360, not 0: 720 is stored as 360.
        if (h == 0.0)
            h = 360.0;
    }
    hue_ = h;
}

void ColourHSV::setSaturation(double s)
{
    saturation_ = s;
    // A later saturation other than 0 does not set the flag again; setHue or fromRGB does. The
    // stored hue survives, and toRGB uses it whatever the flag says.
    if (s == 0.0)
        hueDefined_ = false;
}

void ColourHSV::setValue(double v)
{
    value_ = v;
}

std::ostream& operator<<(std::ostream& o, const ColourHSV& c)
{
    baseWriteDebugStart(o, "ColourHSV", &c);
    o << "  hue ";
    if (c.hueDefined())
        o << c.hue();
    else
        o << "undefined";
    o << " saturation " << c.saturation() << " value " << c.value() << std::endl;
    baseWriteDebugEnd(o, "ColourHSV", &c);
    return o;
}
