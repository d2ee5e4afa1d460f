/*
 * Gives an idle wizard errands in a fixed order: enchanted items (outside single player only),
 * food, mana sprites, then a walk to a randomly drawn safe zone. Control passes through the
 * wizard's own orders: once a fetch has made it busy, the walk is left to a later think.
 */
#include "game/logic/orders/wanderaistate.hpp"

#include "game/logic/orders/aistatesteps.hpp"
#include "game/logic/orders/wizardaistates.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/basicrandom.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"

#include <cstddef>
#include <ostream>

VLLogWanderAIState::VLLogWanderAIState(VLLogWizard& wizard, const string& aiStateName)
    : VLLogAIStateI(wizard, aiStateName, aiStateKeyword(VLPhysAIProfile::WANDER))
{
}

void VLLogWanderAIState::print(std::ostream& out) const
{
    out << "Wander." << std::endl;
    printBase(out);
}

MexBasicRandom& VLLogWanderAIState::random()
{
    static MexBasicRandom random;
    return random;
}

void VLLogWanderAIState::doThink()
{
    VLLogWizard& self = wizard();
    if (!self.isIdle())
        return;
    const bool onPlaceOfPower = self.occupiesPlaceOfPower();
    if (VLLogAIStateSteps::outsideSinglePlayer())
        VLLogAIStateSteps::pickUpEnchantedItems(self, teleportSpell(), nextEnchantedItemFetch_);
    VLLogAIStateSteps::pickUpFood(self, teleportSpell(), nextFoodFetch_);
    if (VLLogAIStateSteps::picksUpManaSprites(self))
        VLLogAIStateSteps::pickUpManaSprites(self, nextManaSpriteFetch_);
    // A fetch gave it something to do.
    if (!self.isIdle())
        return;

    VLLogAIStateSteps::Zones zones;
    VLLogScenario::instance().strategicZonesManager().safeKnownZones(zones, self.race());
    if (zones.empty())
        return;
    // Scales the draw to an index: with 4 zones, a draw of half the range gives 2. The product is
    // taken in long long so that a large draw does not overflow a 32-bit int.
    const auto index = static_cast<std::size_t>(static_cast<long long>(zones.size()) * random().next() /
                                                MexBasicRandom::range());
    MexPoint2d centre;
    zones[index]->centre(centre);
    // Off a place of power trySummon() is not called at all; on one, a failed summoning keeps the
    // wizard where it is.
    if (!onPlaceOfPower || VLLogAIStateSteps::trySummon(self))
        self.orderMoveTo(MexPoint3d(centre.x(), centre.y(), 0.0f));
}
