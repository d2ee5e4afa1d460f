/*
 * Fills the invisibility settings from one parameter block and prints them for debugging.
 */
#include "game/data/invisibilitydata.hpp"

#include "game/data/blockparser.hpp"

#include <ostream>

void InvisibilityData::read(UtlLineTokeniser& tokeniser)
{
    // The parser writes doubles while the members are floats, so the two ranges pass through
    // locals. They start from the current members, not from zero, so that a keyword missing from
    // the block leaves its range unchanged.
    double maximumRange = maximumEnemyDetectionRange;
    double overrideRange = overrideMaximumEnemyDetectionRange;
    VLPhysBlockParser parser(tokeniser, false);
    parser.addRequiredBool("can_become_invisible", &canBecomeInvisible);
    parser.addRequiredBool("avoids_combat", &avoidsCombatIfInvisible);
    parser.addRequiredBool("stationary_only", &stationaryOnly);
    parser.addRequiredBool("only_visible_in_combat", &onlyVisibleInCombat);
    parser.addRequiredDouble("maximum_detection_range", &maximumRange);
    parser.addRequiredDouble("override_detection_range", &overrideRange);
    parser.parse();
    // Copied back only after parse(), which is what fills the locals.
    maximumEnemyDetectionRange = static_cast<float>(maximumRange);
    overrideMaximumEnemyDetectionRange = static_cast<float>(overrideRange);
}

std::ostream& operator<<(std::ostream& out, const InvisibilityData& data)
{
    return out << "InvisibilityData:" << " canBecomeInvisible " << data.canBecomeInvisible
               << " avoidsCombatIfInvisible " << data.avoidsCombatIfInvisible << " maximumEnemyDetectionRange "
               << static_cast<double>(data.maximumEnemyDetectionRange) << " overrideMaximumEnemyDetectionRange "
               << static_cast<double>(data.overrideMaximumEnemyDetectionRange);
}
