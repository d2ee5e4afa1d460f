/*
 * Prints an effector as a start and an end line with its address, nothing between.
 */
#include "game/logic/actors/impacteffector.hpp"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const VLLogImpactEffector& effector)
{
    const void* pAddress = &effector;
    return out << "VLLogImpactEffector " << pAddress << " start\n"
               << "VLLogImpactEffector " << pAddress << " end\n";
}
