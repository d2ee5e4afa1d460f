#include "game/logic/services/messagetypes.hpp"

#include <array>

std::uint32_t vlLogMessageMinimumLength(std::uint32_t type)
{
    static constexpr std::array<std::uint16_t, vlLogMessageTypeCount> lengths{
        53, 53, 13, 53, 53, //  0- 4 creation
        13, 9,  9,          //  5- 7 damage, hit points, mana
        40, 40, 40, 41, 40, //  8-12 objects placed in the world (8, 9, 10, 12 with an empty name)
        21, 9,  11,         // 13-15 pick up, picked up, mana to master
        7,  9,              // 16-17 places of power
        17, 26, 21, 10,     // 18-21 attack, move to, follow, order ended (10 without a position)
        53, 53,             // 22-23 immobile actors
        11, 15, 11,         // 24-26 casts
        7,  9,  7,          // 27-29 corpse gone, behaviour targets
        39,                 // 30 move and turn
        23, 13,             // 31-32 navigation space (no record), world time
        9,  9,              // 33-34 race changes
        0,                  // 35 never dispatched
        71,                 // 36 a wizard's spells
        17, 21,             // 37-38 disposition, counterattack
        13, 17, 21, 15, 12, // 39-43 enchantments
        9,                  // 44 hold motion mode
        9,  11, 41,         // 45-47 objects used, given, dropped
        17, 9,  15,         // 48-50 eat a corpse, upgraded, revived
        17,                 // 51 tornado catch (no record)
        22, 19,             // 52-53 burning (an empty effect name)
        9,  7,  11, 11, 11, // 54-58 transformation, damaged form, activities, buried
        121, 7, 11, 9,      // 59-62 race score, died, blob count, scoring system
        11                  // 63 immobile actor used (ours)
    };
    return type < lengths.size() ? lengths[type] : 0;
}
