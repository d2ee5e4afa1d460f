/*
 * Turns a replace_race_wizard block into an action that holds two race numbers and a flag, and
 * performs it through the scenario's race controllers. The work has two halves: what is to outlive
 * the old wizard is copied into locals, then the new wizard changes controllers and race and
 * receives those values. The helpers answer race 0 or null where nothing is found, and perform
 * depends on testing for that. The overlay hook is one static shared by every action.
 */
#include "game/logic/scripting/replacewizardaction.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/inventoryobject.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scripting/actionframe.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/objectdata.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/parser.hpp"
#include "world/entity.hpp"

#include <ostream>
#include <sstream>

namespace
{
VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}

VLGuiActionReplaceRaceWizardI::OverlayRebuild& overlayRebuild()
{
    static VLGuiActionReplaceRaceWizardI::OverlayRebuild rebuild;
    return rebuild;
}

// raceByName is asked only about names that raceIsKnown accepts; any other name gives 0, which
// hasController turns down.
std::int32_t knownRace(const string& name)
{
    return scenario().raceIsKnown(name.view()) ? scenario().raceByName(name.view()) : 0;
}

// Races 1 to 8 with a controller; race 0, the world's own, stands for an unknown name and has none.
bool hasController(std::int32_t race)
{
    return race >= 1 && race <= 8 && scenario().raceHasController(race);
}

// The race's controller's wizard; null without one.
VLLogActor* wizardOf(std::int32_t race)
{
    if (!hasController(race))
        return nullptr;
    VLLogController& controller = scenario().raceController(race);
    return controller.hasWizard() ? controller.wizard() : nullptr;
}

// Every object of the list, from its front, given to the new owner; an object that stays in the
// list (it could not be given) ends the walk.
template <class List>
void giveAll(List& objects, VLLogActor& newOwner)
{
    while (!objects.empty())
    {
        // The front is fetched anew on each pass instead of keeping an iterator, because giving an
        // object away may take it off this list.
        auto* pObject = objects.front();
        pObject->giveTo(newOwner);
        if (!objects.empty() && objects.front() == pObject)
            return;
    }
}

// A wizard's own character (the cast's for its race and class, which the cast made it from);
// the cast's for any other actor.
VLLogCharacterData& characterOf(VLLogActor& actor, std::int32_t race)
{
    if (auto* pWizard = dynamic_cast<VLLogWizard*>(&actor))
        return pWizard->characterData();
    return scenario().characterData(race, actor.physicalData().name());
}

// A stream that has already failed is left alone, so its first error stands and a value it could
// not read is not judged.
void checkRace(PerIstream& in, std::int32_t race)
{
    if (!in.failed() && (race < 0 || race > 8))
        in.fail("VLGuiActionReplaceRaceWizardI: race out of range");
}
} // namespace

VLGuiActionReplaceRaceWizardI::VLGuiActionReplaceRaceWizardI(SimCondition* pCondition, bool enabled,
                                                             VLGuiIngame* pIngame)
    : SimAction(pCondition, enabled), pIngame_(pIngame)
{
}

SimAction* VLGuiActionReplaceRaceWizardI::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser,
                                                VLGuiIngame* pIngame)
{
    string target;
    string source;
    bool targetFound = false;
    bool sourceFound = false;
    bool maintainStats = true;
    {
        UtilityParser parser(tokeniser, false);
        parser.addString("race", &target, &targetFound);
        parser.addString("get_wizard_from_race", &source, &sourceFound);
        parser.addBool("maintain_stats", &maintainStats, true);
        parser.parse();
    }
    auto* pAction = new VLGuiActionReplaceRaceWizardI(pCondition, enabled, pIngame);
    // Names become numbers at the reading, so perform and a saved game need no names. A field left
    // out counts as an unknown name; with both left out the races are 0 and 0, and perform returns
    // at once.
    pAction->targetRace_ = targetFound ? knownRace(target) : 0;
    pAction->sourceRace_ = sourceFound ? knownRace(source) : 0;
    pAction->maintainStats_ = maintainStats;
    std::ostringstream text;
    pAction->print(text);
    vlscript::reportAction(text.str());
    return pAction;
}

void VLGuiActionReplaceRaceWizardI::setOverlayRebuild(OverlayRebuild rebuild)
{
    overlayRebuild() = std::move(rebuild);
}

void VLGuiActionReplaceRaceWizardI::perform()
{
    // The wizard would hand its inventory to itself, die and be installed again.
    if (targetRace_ == sourceRace_)
        return;

    MexTransform3d placement(MexPoint3d(50.0f, 50.0f, 0.0f));
    VLLogCharacterLabel label{string(), string()};
    bool localPlayer = false;
    std::int32_t maxHitPoints = 0;
    float healthRatio = 0.0f;
    std::int32_t maxMana = 0;
    std::int32_t mana = 0;
    std::int32_t controlLimit = 0;

    VLLogActor* pOld = wizardOf(targetRace_);
    if (pOld)
    {
        if (pOld->hasEntity())
            placement = pOld->pEntity()->globalTransform();
        localPlayer = pOld->isLocalPlayerWizard();
        pOld->isActive(false);
        if (pOld->hasEntity())
            pOld->pEntity()->visible(false);
        pOld->changeRace(NO_RACE, false);
        // The race is passed in because the actor has just left it; the lookup for an actor that
        // is no VLLogWizard still needs the target race.
        VLLogCharacterData& character = characterOf(*pOld, targetRace_);
        label = character.label();
        maxHitPoints = character.maxHitPoints();
        // Read while the old wizard still has its hit points; after the damage further down the
        // ratio would be that of a dead wizard.
        healthRatio = pOld->healthRatio();
        maxMana = character.maxMana();
        if (const auto* pWizard = dynamic_cast<const VLLogWizard*>(pOld))
            mana = pWizard->mana();
        controlLimit = character.controlLimit();
    }

    VLLogActor* pNew = wizardOf(sourceRace_);
    // With no new wizard the old one is already out of play but keeps its inventory and is not
    // killed. A target without a controller gave no old wizard either, so nothing has changed by
    // then.
    if (!pNew || !hasController(targetRace_))
        return;
    if (pOld)
    {
        VLLogInventory& inventory = pOld->inventory();
        giveAll(inventory.useableObjects(), *pNew);
        giveAll(inventory.nonUseableObjects(), *pNew);
        pOld->takeDamage(pOld->hitPoints(), static_cast<VLPhysRace>(targetRace_), false);
    }
    // Looked up under the source race, before the change of race, and kept as a reference for all
    // the writes below.
    VLLogCharacterData& character = characterOf(*pNew, sourceRace_);
    character.rename(label.name);
    if (pNew->hasEntity())
        pNew->pEntity()->globalTransform(placement);
    scenario().raceController(targetRace_).setWizard(pNew);
    scenario().raceController(sourceRace_).clearWizard();
    pNew->changeRace(static_cast<VLPhysRace>(targetRace_), false);
    // Without an old wizard the locals are still 0, and copying them would leave the new one with
    // no hit points.
    if (maintainStats_ && pOld)
    {
        character.setMaxHitPoints(maxHitPoints);
        pNew->setMaxHitPoints(maxHitPoints);
        // The ratio carries over rather than the points, with the fraction cut off: a maximum of
        // 25 at a ratio of 0.5 gives 12.
        pNew->setHitPoints(static_cast<std::int32_t>(static_cast<float>(maxHitPoints) * healthRatio));
        character.setMaxMana(maxMana);
        if (auto* pWizard = dynamic_cast<VLLogWizard*>(pNew))
            pWizard->setMana(mana);
        character.setControlLimit(controlLimit);
    }
    VLLogAIHelper::reactivateActor(*pNew);

    if (localPlayer)
    {
        if (VLLogCastOfCharacters* pCast = scenario().castOfCharacters())
            pCast->setPcCharacter(character.label());
        // Calling an empty std::function throws, so the hook is tested first.
        if (overlayRebuild())
            overlayRebuild()(pIngame_);
    }
}

void VLGuiActionReplaceRaceWizardI::print(std::ostream& out) const
{
    out << perClassName() << " replace wizard of race ";
    vlscript::printRace(out, targetRace_);
    out << " with wizard of race ";
    vlscript::printRace(out, sourceRace_);
    out << ' ';
    SimAction::print(out);
}

void perWrite(PerOstream& out, const VLGuiActionReplaceRaceWizardI& action)
{
    out << static_cast<const SimAction&>(action);
    // perRead takes the fields in this same order; changing one side alone would misread saved
    // games.
    perWriteRaw(out, action.targetRace_);
    perWriteRaw(out, action.sourceRace_);
    out << action.maintainStats_;
}

void perRead(PerIstream& in, VLGuiActionReplaceRaceWizardI& action)
{
    in >> static_cast<SimAction&>(action);
    perReadRaw(in, action.targetRace_);
    checkRace(in, action.targetRace_);
    perReadRaw(in, action.sourceRace_);
    checkRace(in, action.sourceRace_);
    in >> action.maintainStats_;
}
