/*
 * Keeps three angles as given, without wrapping or range checks, so one rotation can be held as
 * different numbers.
 */
#pragma once
// Azimuth about z, elevation about y, roll about x (the rotation itself: MexTransform3d).

#include <iosfwd>

#include "maths/radians.hpp"

class PerIstream;
class PerOstream;
class MexEulerAngles
{
public:
    MexEulerAngles() = default;
    MexEulerAngles(const MexRadians& azimuth, const MexRadians& elevation, const MexRadians& roll)
        : azimuth_(azimuth), elevation_(elevation), roll_(roll)
    {
    }

    const MexRadians& azimuth() const { return azimuth_; }
    const MexRadians& elevation() const { return elevation_; }
    const MexRadians& roll() const { return roll_; }
    // Each setter replaces one angle and leaves the other two alone. A MexDegrees argument is
    // accepted too, since it converts to MexRadians implicitly.
    void azimuth(const MexRadians& a) { azimuth_ = a; }
    void elevation(const MexRadians& e) { elevation_ = e; }
    void roll(const MexRadians& r) { roll_ = r; }

    static const char* perClassName() { return "MexEulerAngles"; }
    friend void perWrite(PerOstream& out, const MexEulerAngles& value);
    friend void perRead(PerIstream& in, MexEulerAngles& value);

private:
    // No invariant ties the three angles together, so they can be set in any order.
    MexRadians azimuth_;
    MexRadians elevation_;
    MexRadians roll_;
};

std::ostream& operator<<(std::ostream& o, const MexEulerAngles& e);
