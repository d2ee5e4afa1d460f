#include "maths/coordsystem.hpp"

#include <ostream>
#include <strings.h>

#include "maths/impl/print.hpp"

MexCoordSystem& MexCoordSystem::instance()
{
    static MexCoordSystem coordSystem;
    return coordSystem;
}

MexCoordSystem::MexCoordSystem() : conventions_(1, 3, 1) {}

void MexCoordSystem::set(const char* coordSys)
{
    const bool right = strcasecmp(coordSys, "right") == 0;
    conventions_ = MexAxisConventions(1, 3, right ? 0 : 1);
    rightHanded_ = right ? 1 : 0;
    read_ = true;
}

std::ostream& operator<<(std::ostream& o, const MexCoordSystem& c)
{
    o << "MexCoordSystem ";
    mexImpl::printAddress(o, &c) << " start" << std::endl;
    o << "  " << c.conventions_ << " read " << c.read_ << " right-handed " << c.rightHanded_ << std::endl;
    o << "MexCoordSystem ";
    return mexImpl::printAddress(o, &c) << " end" << std::endl;
}
