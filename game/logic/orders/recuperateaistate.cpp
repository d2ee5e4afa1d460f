/*
 * Drives an AI wizard that needs to recover. One think eats, fetches food and, outside single
 * player, enchanted items, then casts for help and tries to get away by teleport. The steps run in
 * that order, and a teleport made for food ends the think before the last two.
 */
#include "game/logic/orders/recuperateaistate.hpp"

#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/inventoryobject.hpp"
#include "game/logic/orders/aistatesteps.hpp"
#include "game/logic/orders/wizardaistates.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/basicrandom.hpp"
#include "maths/point3d.hpp"

#include <ostream>

VLLogRecuperateAIState::VLLogRecuperateAIState(VLLogWizard& wizard, const string& aiStateName,
                                               const VLPhysAIStateDefinition& definition)
    : VLLogProfileAIStateI(wizard, aiStateName, aiStateKeyword(VLPhysAIProfile::RECUPERATE), definition)
{
}

void VLLogRecuperateAIState::print(std::ostream& out) const
{
    out << "Recuperate." << std::endl;
    printProfileBase(out);
}

MexBasicRandom& VLLogRecuperateAIState::random()
{
    // One generator serves all wizards in this state, so each draw moves the sequence on for the
    // others too.
    static MexBasicRandom random;
    return random;
}

void VLLogRecuperateAIState::doThink()
{
    VLLogWizard& self = wizard();
    eat();
    const bool teleported = VLLogAIStateSteps::pickUpFood(self, teleportSpell(), nextFoodFetch_);
    if (VLLogAIStateSteps::outsideSinglePlayer())
        VLLogAIStateSteps::pickUpEnchantedItems(self, teleportSpell(), nextEnchantedItemFetch_);
    if (teleported)
        return;
    summonHelp();
    escape();
}

void VLLogRecuperateAIState::eat()
{
    VLLogWizard& self = wizard();
    // At most one piece of food is eaten per think, the first that is not in transfer and can be
    // used on its owner.
    for (VLLogUseableInventoryObject* pObject : self.inventory().useableObjects())
        if (!pObject->isInTransfer() && pObject->objectType() == FOOD && pObject->canBeUsedOnOwner())
        {
            // Using it may take it out of the list: nothing more of the list is read.
            pObject->useOn(self, false);
            return;
        }
}

void VLLogRecuperateAIState::summonHelp()
{
    VLLogWizard& self = wizard();
    // The difficulty sets the number of casts: a value of 0 allows 2 attempts, a value of 2 allows
    // 4.
    const int summons = static_cast<int>(VLLogScenario::instance().gameData().difficulty_.value()) + 2;
    // The need is tested again before each cast, so the series stops early once the wizard is
    // neither outmatched nor below a quarter of his health.
    for (int i = 0; i < summons && (self.isOutmatched() || self.healthRatio() < 0.25f); ++i)
        self.aiTryCastNow();
}

void VLLogRecuperateAIState::escape()
{
    VLLogSpell* pTeleport = teleportSpell();
    if (!pTeleport)
        return;
    MexPoint3d destination;
    // The spell's range bounds the search; without a suitable point the wizard stays where he is.
    if (VLLogAIStateSteps::findEscapePoint(wizard(), pTeleport->range(), random(), &destination))
        teleportTo(destination);
}
