// Printing and conversion of the angle types.
#include <ostream>
#include "persistence/persistence.hpp"

#include "maths/degrees.hpp"
#include "maths/eulerangles.hpp"
#include "maths/mathex.hpp"
#include "maths/radians.hpp"

MexDegrees::operator MexRadians() const
{
    // The factor 1.0 / 180.0 is a double, so the product is narrowed to float only at the end; 90
    // degrees gives about 1.5708.
    return MexRadians(static_cast<float>(value_ * Mathex::PI * (1.0 / 180.0)));
}

std::ostream& operator<<(std::ostream& o, const MexRadians& a)
{
    return o << a.asScalar();
}

std::ostream& operator<<(std::ostream& o, const MexDegrees& a)
{
    return o << a.asScalar();
}

std::ostream& operator<<(std::ostream& o, const MexEulerAngles& e)
{
    return o << "( " << e.azimuth() << ", " << e.elevation() << ", " << e.roll() << " ) ";
}

void perWrite(PerOstream& out, const MexRadians& value)
{
    // The bare number is stored with no unit, so it must be read back as radians.
    out << value.value_;
}

void perRead(PerIstream& in, MexRadians& value)
{
    in >> value.value_;
}

void perWrite(PerOstream& out, const MexEulerAngles& value)
{
    // The order azimuth, elevation, roll is the stored layout; perRead below must change together
    // with it.
    out << value.azimuth_ << value.elevation_ << value.roll_;
}

void perRead(PerIstream& in, MexEulerAngles& value)
{
    in >> value.azimuth_ >> value.elevation_ >> value.roll_;
}
