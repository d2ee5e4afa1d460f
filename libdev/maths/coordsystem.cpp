/*
 * Holds the program's single axis convention, forwards +x and up +z, with the handedness taken
 * from the registry or from a given text. It starts left-handed until readFromRegistry or
 * useConvention is called.
 */
#include "maths/coordsystem.hpp"

#include <ostream>
#include <strings.h>

#include "base/debugprint.hpp"
#include "base/environment.hpp"

MexCoordSystem& MexCoordSystem::instance()
{
    static MexCoordSystem coordSystem;
    return coordSystem;
}

MexCoordSystem::MexCoordSystem() : conventions_(1, 3, 1) {}

void MexCoordSystem::readFromRegistry()
{
    const string coordSys = BaseEnvironment::instance().stringValue("Mathex", "coord sys", "left");
    useConvention(coordSys);
}

void MexCoordSystem::useConvention(std::string_view coordSys)
{
    // The length is checked first because a string_view need not end in a null. "Right" matches in
    // upper or lower case; other text means left-handed.
    const bool right = coordSys.size() == 5 && strncasecmp(coordSys.data(), "right", 5) == 0;
    conventions_ = MexAxisConventions(1, 3, right ? 0 : 1);
    rightHanded_ = right ? 1 : 0;
    read_ = true;
}

std::ostream& operator<<(std::ostream& o, const MexCoordSystem& c)
{
    baseWriteDebugStart(o, "MexCoordSystem", &c);
    o << "  " << c.conventions_ << " read " << c.read_ << " right-handed " << c.rightHanded_ << std::endl;
    baseWriteDebugEnd(o, "MexCoordSystem", &c);
    return o;
}
