// The logic classes that a saved game may hold behind a pointer of another class, registered
// with the persistence registry once per process. New classes join the list at their place.

#include "game/logic/services/persistence.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/bedestroyedanimation.hpp"
#include "game/logic/actors/campaignartifact.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/enchanteditem.hpp"
#include "game/logic/actors/enchantmentcontrol.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"
#include "game/logic/actors/enchantmentmorph.hpp"
#include "game/logic/actors/enchantmentweapon.hpp"
#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/hthweaponcreature.hpp"
#include "game/logic/actors/hthweaponoverhead.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/ingredientobject.hpp"
#include "game/logic/actors/iracecallbackevent.hpp"
#include "game/logic/actors/iweapondelayedevent.hpp"
#include "game/logic/actors/manasprite.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/overheadweapon.hpp"
#include "game/logic/actors/projectileweapon.hpp"
#include "game/logic/actors/regenhandheldobject.hpp"
#include "game/logic/actors/talismanobject.hpp"
#include "game/logic/actors/turnanimation.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/counterattackoperation.hpp"
#include "game/logic/orders/eatcorpseoperation.hpp"
#include "game/logic/orders/emplacementbehaviour.hpp"
#include "game/logic/orders/followoperation.hpp"
#include "game/logic/orders/moveandturnoperation.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/orders/pacifismbehaviour.hpp"
#include "game/logic/orders/pickupobjectoperation.hpp"
#include "game/logic/orders/spellcastbehaviour.hpp"
#include "game/logic/orders/useoperation.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/trap.hpp"
#include "game/logic/scripting/actoractions.hpp"
#include "game/logic/scripting/actorconditions.hpp"
#include "game/logic/scripting/gainedobjectcondition.hpp"
#include "game/logic/scripting/modifyactorattributes.hpp"
#include "game/logic/scripting/objectactions.hpp"
#include "game/logic/scripting/outcomeactions.hpp"
#include "game/logic/scripting/portalaction.hpp"
#include "game/logic/scripting/portalcondition.hpp"
#include "game/logic/scripting/proximitycondition.hpp"
#include "game/logic/scripting/raceactions.hpp"
#include "game/logic/scripting/replacewizardaction.hpp"
#include "game/logic/scripting/victoryconditions.hpp"
#include "game/logic/scripting/worldactions.hpp"
#include "game/logic/services/playeralerts.hpp"
#include "game/logic/spells/fearbeacon.hpp"
#include "game/logic/spells/gooeyblob.hpp"
#include "game/logic/spells/spellevents.hpp"
#include "game/logic/spells/summonmissile.hpp"
#include "game/logic/spells/tornadobeacon.hpp"
#include "game/logic/spells/wizard.hpp"

#include "persistence/persistence.hpp"

#include <vector>

namespace
{
// Holds the one list of names that registration fills and the two query functions at the end read.
// Being a local static, it is built on the first call, so it is ready whenever the first caller
// arrives, even during the start-up of another source file. It comes back by reference, so a
// push_back on the result changes the shared list; until the classes are registered, a reader
// finds it empty.
std::vector<const char*>& registeredNames()
{
    // Only the pointers are kept, not copies of the text, so what perClassName() returns has to
    // stay valid for as long as the list is read.
    static std::vector<const char*> names;
    return names;
}

// Registers with the persistence registry and notes the name, in order.
struct NamingRegistry
{
    // T is named by the caller, since there is no argument to deduce it from, and has to offer a
    // static perClassName() that converts to const char*. Nothing here looks for duplicates: a
    // class listed twice goes to the registry twice and takes two places among the names.
    template <class T>
    void registerClass()
    {
        // The registry comes first, so that if this call throws, no name is noted for a class that
        // did not get in.
        Persistence::instance().registerClass<T>();
        registeredNames().push_back(T::perClassName());
    }
    // Through the kind's own registration, noted as its object class and its entry class.
    template <class Object, class Entry>
    void registerPair()
    {
        // Only Object's own function is called; Entry gives no more than its name here. A kind
        // added as a pair therefore needs a registerPersistence() that sees to its entry class as
        // well.
        Object::registerPersistence();
        // One call notes two names, the object's directly before the entry's, so a pair takes two
        // neighbouring indexes.
        registeredNames().push_back(Object::perClassName());
        registeredNames().push_back(Entry::perClassName());
    }
};

// Runs the whole list from top to bottom, and the place of a call decides the index of its name. A
// class put in the middle moves each later name up by one, a pair by two. The result is always
// true and carries no news of success: it is there so that the call can initialise a static.
bool registerClasses()
{
    // Despite its name, this is the local wrapper and not the registry itself. A class registered
    // directly through Persistence::instance() would be missing from the count and the names.
    NamingRegistry persistence;
    // Takes index 0, as the list is empty when the first call is made.
    persistence.registerClass<VLLogActorEvent>();
    persistence.registerClass<VLLogEventCreateObject>();
    persistence.registerClass<VLLogIWeaponDelayedEvent>();
    persistence.registerClass<VLLogAttackOperation>();
    persistence.registerClass<VLLogFollowOperation>();
    persistence.registerClass<VLLogBeDestroyedAnimation>();
    persistence.registerClass<VLLogController>();
    persistence.registerClass<VLLogMoveAndTurnOperation>();
    persistence.registerClass<VLLogMoveToOperation>();
    persistence.registerClass<VLLogMobileActor>();
    persistence.registerClass<VLLogPlaceOfPower>();
    persistence.registerClass<VLLogProcess>();
    persistence.registerClass<VLLogTurnAnimation>();
    persistence.registerClass<VLLogHTHWeaponCreature>();
    persistence.registerClass<VLLogHTHWeaponOverhead>();
    persistence.registerClass<VLLogArcedProjectileWeapon>();
    persistence.registerClass<VLLogLinearProjectileWeapon>();
    persistence.registerClass<VLLogOverheadWeaponExcalibur>();
    persistence.registerClass<VLLogOverheadWeaponScythianBow>();
    persistence.registerClass<VLLogWizard>();
    persistence.registerClass<VLLogPickUpObjectOperation>();
    persistence.registerClass<VLLogIngredientObject>();
    persistence.registerClass<VLLogTalismanObject>();
    persistence.registerClass<VLLogImmobileActor>();
    persistence.registerClass<VLLogSummonMissile>();
    persistence.registerClass<VLLogILocationTargetedSpellDetonationDelay>();
    persistence.registerClass<VLLogIActorTargetedSpellDetonationDelay>();
    persistence.registerClass<VLLogISpellDeliveryDelay>();
    persistence.registerClass<VLLogISpellImpactDelay>();
    persistence.registerClass<VLLogCounterattackOperation>();
    persistence.registerClass<VLLogCorpse>();
    persistence.registerClass<VLLogIRoundStrategicZone>();
    persistence.registerClass<VLLogActorGainedObjectCondition>();
    persistence.registerClass<VLLogActorsProximityCondition>();
    // The wrapper handles exactly the class in the brackets, so each enchantment kind has a line
    // of its own. These twelve take the indexes 34 to 45; one more among them would move the
    // player alert event below from 46 to 47.
    persistence.registerClass<VLLogActorEnchantmentBloodlustI>();
    persistence.registerClass<VLLogActorEnchantmentFearI>();
    persistence.registerClass<VLLogActorEnchantmentWeaponExcaliburI>();
    persistence.registerClass<VLLogActorEnchantmentWeaponScythianBowI>();
    persistence.registerClass<VLLogActorEnchantmentPestilenceI>();
    persistence.registerClass<VLLogActorEnchantmentLureI>();
    persistence.registerClass<VLLogActorEnchantmentInvisibilityI>();
    persistence.registerClass<VLLogActorEnchantmentHasteI>();
    persistence.registerClass<VLLogActorEnchantmentMorphI>();
    persistence.registerClass<VLLogActorEnchantmentGorgonStareI>();
    persistence.registerClass<VLLogActorEnchantmentMagicEyeI>();
    persistence.registerClass<VLLogActorEnchantmentIronSkinI>();
    persistence.registerClass<VLLogPlayerAlertManagerUpdateEventI>();
    persistence.registerClass<VLLogIFearBeacon>();
    persistence.registerClass<VLLogActorHealthCondition>();
    persistence.registerClass<VLLogWizardManaCondition>();
    persistence.registerClass<VLLogActionMilestoneAchieved>();
    persistence.registerClass<VLLogMoveActorAction>();
    persistence.registerClass<VLLogIRaceCallbackEvent>();
    persistence.registerClass<VLLogITornadoBeacon>();
    persistence.registerClass<VLLogAssignAIProfileAction>();
    persistence.registerClass<VLLogCreateRoundZoneAction>();
    persistence.registerClass<VLLogActionChangeZoneActivation>();
    persistence.registerClass<VLLogModifyEntryExitPortalAction>();
    persistence.registerClass<VLLogActorLeftViaPortalCondition>();
    persistence.registerClass<VLLogActionCreateHandHeldObject>();
    persistence.registerClass<VLLogOperationUse>();
    persistence.registerClass<VLLogActionUseActor>();
    persistence.registerClass<VLLogISpellCastBehaviour>();
    persistence.registerClass<VLLogImmobileBehaviourPacifismI>();
    persistence.registerClass<VLLogIEmplacementBehaviour>();
    persistence.registerClass<VLLogActionChangeConclusionString>();
    persistence.registerClass<VLLogActionUpdateRaceAchievement>();
    persistence.registerClass<VLLogActionModifyActorAttributes>();
    persistence.registerClass<VLLogActionChangeRaceDispositions>();
    persistence.registerClass<VLLogActionHideShowRace>();
    persistence.registerClass<VLLogActionScoreSheetOutcome>();
    persistence.registerClass<VLLogEatCorpseOperation>();
    persistence.registerClass<VLLogTrap>();
    persistence.registerClass<VLLogTrapTriggerAny>();
    persistence.registerClass<VLLogTrapTriggerRace>();
    persistence.registerClass<VLLogTrapTriggerActor>();
    persistence.registerClass<VLLogConditionAllEnemiesDead>();
    persistence.registerClass<VLLogActionCreateActor>();
    persistence.registerClass<VLLogActionConcludeUsingScores>();
    persistence.registerClass<VLLogConditionNonWarpedTimer>();
    persistence.registerClass<VLLogActionChangeTrapActivation>();
    persistence.registerClass<VLLogGooeyBlobMassI>();
    persistence.registerClass<VLLogGooeyBlobI>();
    persistence.registerClass<VLLogActionRemoveFromPortmanteau>();
    persistence.registerClass<VLLogActionInventoryTransferOwnership>();
    persistence.registerClass<VLLogRevealFogOfWarAction>();
    // The last of 87 single registrations, at index 86; the pairs start at 87.
    persistence.registerClass<VLLogActionChangeAvoidanceAreaActivation>();

    // The hand-held kinds, each with its character inventory entry.
    persistence.registerPair<VLLogCampaignArtifact, VLLogCampaignArtifactEntry>();
    // The pair before this one holds 87 and 88, so the enchanted item is at 89 and its entry at
    // 90.
    persistence.registerPair<VLLogEnchantedItem, VLLogEnchantedItemEntry>();
    persistence.registerPair<VLLogFoodObject, VLLogFoodEntry>();
    persistence.registerPair<VLLogManaSprite, VLLogManaSpriteEntry>();

    // Classes of this game's own, after the list: the corpse-targeted spell's detonation, and the
    // wizard replacement, a screen action the logic builds.
    persistence.registerClass<VLLogICorpseTargetedSpellDetonationDelay>();
    // The last name, at index 96: 87 single classes, eight names from the four pairs, then these
    // two.
    persistence.registerClass<VLGuiActionReplaceRaceWizardI>();
    return true;
}
} // namespace

// May be called any number of times: the first call does the work and later ones return at once.
// It has to come before the two queries below, which do not trigger the registration themselves.
void vlLogRegisterPersistentClasses()
{
    // The language runs a local static's initialiser once, and a second thread arriving meanwhile
    // waits for it to finish. The value itself is not needed, hence the cast to void after it.
    static const bool registered = registerClasses();
    (void)registered;
}

// Counts names rather than calls, so each pair adds two: 0 before the registration, 97 after it.
std::size_t vlLogPersistentClassCount()
{
    return registeredNames().size();
}

// Indexes start at 0 and follow the order of registration, so a loop from 0 up to the count visits
// each name once. The pointer is the one the list holds, not a copy made for the caller.
const char* vlLogPersistentClassName(std::size_t index)
{
    // at() checks the index: one equal to the count or above, or any index before the
    // registration, throws std::out_of_range instead of reading past the list.
    return registeredNames().at(index);
}
