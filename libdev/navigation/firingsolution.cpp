#include "navigation/firingsolution.hpp"

#include <ostream>

std::ostream& operator<<(std::ostream& out, NavAttackResult result)
{
    static const char* const names[] = {"ATTACK_TOO_FAR", "ATTACK_TOO_CLOSE",         "ATTACK_TOO_HIGH",
                                        "ATTACK_TOO_LOW", "ATTACK_NOT_AIMED",         "ATTACK_IN_REACH",
                                        "ATTACK_BLOCKED", "ATTACK_BLOCKED_BY_OBJECT", "ATTACK_BLOCKED_BY_ACTOR",
                                        "ATTACK_CLEAR"};
    if (result >= 0 && result <= ATTACK_CLEAR)
        return out << names[result];
    return out << "NavAttackResult " << static_cast<std::int32_t>(result);
}

NavFiringSolution::~NavFiringSolution() = default;

NavProjectileSolution::NavProjectileSolution(NavManager& space, W4dEntity* pHolder, const MexTransform3d& muzzleOffset,
                                             float speed, float minRange, float range, double tanVerticalArc,
                                             double tanHorizontalArc)
    : mount_(space, pHolder, muzzleOffset, speed, minRange, range, tanVerticalArc, tanHorizontalArc)
{
}

NavProjectileSolution::NavProjectileSolution(NavManager& space, W4dEntity* pHolder, const MexTransform3d& muzzleOffset,
                                             float speed, float minRange, float range)
    : mount_(space, pHolder, muzzleOffset, speed, minRange, range)
{
}
