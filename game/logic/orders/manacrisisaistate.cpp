/*
 * Runs one think step of a computer wizard short of mana as a chain of choices. Holding mana
 * sprites ends the step, whether or not one was used, and standing on a place of power ends it
 * with an attempt to summon. Otherwise the wizard is sent after nearby pickups, and last of all
 * the known zones are sorted and a move to the best one may be ordered.
 */
#include "game/logic/orders/manacrisisaistate.hpp"

#include "game/logic/actors/inventory.hpp"
#include "game/logic/orders/aistatesteps.hpp"
#include "game/logic/orders/wizardaistates.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"

#include <cstddef>
#include <ostream>

VLLogManaCrisisAIState::VLLogManaCrisisAIState(VLLogWizard& wizard, const string& aiStateName,
                                               const VLPhysAIStateDefinition& definition)
    : VLLogProfileAIStateI(wizard, aiStateName, aiStateKeyword(VLPhysAIProfile::MANA_CRISIS), definition)
{
}

void VLLogManaCrisisAIState::print(std::ostream& out) const
{
    out << "ManaCrisis." << std::endl;
    printProfileBase(out);
}

void VLLogManaCrisisAIState::doThink()
{
    VLLogWizard& self = wizard();
    // True means that sprites were held, not that one was used: a wizard saving its sprites does
    // nothing more in this step.
    if (useManaSprites())
        return;
    if (self.occupiesPlaceOfPower())
    {
        VLLogAIStateSteps::trySummon(self);
        return;
    }
    VLLogAIStateSteps::pickUpManaSprites(self, nextManaSpriteFetch_);
    if (VLLogAIStateSteps::outsideSinglePlayer())
        VLLogAIStateSteps::pickUpEnchantedItems(self, teleportSpell(), nextEnchantedItemFetch_);
    VLLogAIStateSteps::pickUpFood(self, teleportSpell(), nextFoodFetch_);
    makeForPlaceOfPower();
}

bool VLLogManaCrisisAIState::useManaSprites()
{
    VLLogWizard& self = wizard();
    if (!self.hasManaSprites())
        return false;
    // Each use takes a sprite; the bound keeps a sprite that stays from holding the step.
    const std::size_t held = self.inventory().useableObjects().size();
    // With three sprites held at the start there are at most three uses. The outlook is asked
    // again before each one, so the loop stops as soon as no more mana is wanted.
    for (std::size_t i = 0; i < held && self.hasManaSprites() && self.manaOutlook(); ++i)
        self.useManaSprite();
    return true;
}

void VLLogManaCrisisAIState::makeForPlaceOfPower()
{
    VLLogWizard& self = wizard();
    const std::int32_t race = self.race();
    VLLogAIStateSteps::Zones zones;
    VLLogScenario::instance().strategicZonesManager().safeKnownZones(zones, race);
    if (zones.empty())
        return;
    VLLogAIStateSteps::sortForManaCrisis(zones, race, self.globalTransform().position());
    VLLogIStrategicZone& zone = *zones.front();
    // Only the first zone after sorting is tested; if it is unusable, no other is tried and no
    // move is ordered.
    if (!VLLogAIStateSteps::isUsableForManaCrisis(zone, race))
        return;
    VLLogAIStateSteps::updateZoneForRace(zone, race);
    // A wizard that is not on a place of power moves at once; one that is moves only if the summon
    // step answers true.
    if (!self.occupiesPlaceOfPower() || VLLogAIStateSteps::trySummon(self))
        self.orderMoveTo(zone.placeOfPower()->position());
}
