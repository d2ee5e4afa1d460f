#pragma once
// NavAttackResult: what a firing check says of a target.

#include <cstdint>
#include <iosfwd>

enum NavAttackResult : std::int32_t
{
    ATTACK_TOO_FAR = 0,
    ATTACK_TOO_CLOSE = 1,
    ATTACK_TOO_HIGH = 2,
    ATTACK_TOO_LOW = 3,
    // In range, but the holder must turn.
    ATTACK_NOT_AIMED = 4,
    ATTACK_IN_REACH = 5,
    // Terrain, or an obstacle of no entity.
    ATTACK_BLOCKED = 6,
    ATTACK_BLOCKED_BY_OBJECT = 7,
    ATTACK_BLOCKED_BY_ACTOR = 8,
    ATTACK_CLEAR = 9
};

std::ostream& operator<<(std::ostream& out, NavAttackResult result);
