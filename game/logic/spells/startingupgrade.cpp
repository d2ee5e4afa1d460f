/*
 * Spends one statistic's share of the starting experience on upgrade steps, or buys a single step,
 * through the character's own cost, check and buy calls.
 */
#include "game/logic/spells/startingupgrade.hpp"

#include "game/logic/scenario/characterdata.hpp"

void StartingUpgrade::apply(VLLogCharacterData& character) const
{
    // Experience 1000 at 25 percent gives 250; steps costing 100 and 120 leave 30, so a third step
    // at 140 ends the loop.
    std::int64_t budget = static_cast<std::int64_t>(static_cast<std::uint64_t>(experience) * percentage / 100);
    while (budget > 0)
    {
        const std::int32_t cost = character.nextUpgradeCost(statistic);
        if (budget < cost || !character.canBuyUpgrade(statistic, character.experiencePot()))
            break;
        budget -= cost;
        character.buyUpgrade(statistic, character.experiencePot());
    }
    character.commitStatistics();
}

bool StartingUpgrade::applyOnce(VLLogCharacterData& character) const
{
    if (!character.canBuyUpgrade(statistic, character.experiencePot()))
        return false;
    character.buyUpgrade(statistic, character.experiencePot());
    return true;
}

bool startingUpgradeLess(const StartingUpgrade& a, const StartingUpgrade& b)
{
    return a.percentage < b.percentage;
}
