// The wizard: construction and its character, the update, mana, creatures, the spell book, the
// portmanteau and the AI hooks. The cast link and the cast origin tests are in wizardcasting.cpp,
// the saved forms in wizardpersistence.cpp.

#include "game/logic/spells/wizard.hpp"

#include "game/logic/actors/characterinventory.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/inventoryobject.hpp"

#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/talisman.hpp"
#include "game/logic/actors/talismanbank.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/orders/wizardaistate.hpp"
#include "game/logic/orders/wizardaistatemachine.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/spells/portmanteau.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizardimpl.hpp"

#include "game/data/aiprofile.hpp"
#include "game/data/difficultymodifiers.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "world/camera.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <numbers>
#include <ostream>
#include <vector>

namespace
{
// The character's value scaled by the table outside a MULTIPLAYER_GAME.
std::int32_t scaledStatistic(const VLLogWizardImpl& impl, std::int32_t value,
                             const VLPhysDifficultyModifiers::Table& table)
{
    // In a MULTIPLAYER_GAME the character's own figure is returned untouched, so the difficulty
    // tables have no bearing on mana or control limits there.
    if (VLLogScenario::instance().gameData().gameType() == VLLogGameType::MULTIPLAYER_GAME)
        return value;
    // The cast drops the fraction: a value of 50 with a factor of 0.75 gives 37.5 and so 37. A
    // small value under a small factor can therefore reach 0, which is why callers that divide by
    // the result test for it.
    return static_cast<std::int32_t>(static_cast<float>(value) * impl.difficultyFactor(table));
}
} // namespace

VLLogWizard::VLLogWizard(VLLogProcess* pProcess, VLPhysMobileActor* pPhysicalActor, const MexTransform3d& transform,
                         VLLogCharacterData* pCharacter)
    : VLLogMobileActor(pProcess, pPhysicalActor, transform, WIZARD)
{
    construct(pCharacter);
}

VLLogWizard::VLLogWizard(std::uint32_t worldId, VLLogProcess* pProcess, VLPhysMobileActor* pPhysicalActor,
                         const MexTransform3d& transform, VLLogCharacterData* pCharacter)
    : VLLogMobileActor(worldId, pProcess, pPhysicalActor, transform, WIZARD)
{
    construct(pCharacter);
}

// The body stays null here, unlike in the two constructors above, which go through construct.
// Until the read supplies one, a method that dereferences pImpl_ must not be called; print checks
// for it.
VLLogWizard::VLLogWizard(PerConstructor) : VLLogMobileActor(PerConstructor{}) {}

void VLLogWizard::construct(VLLogCharacterData* pCharacter)
{
    // The body has to exist before bindToCharacter, since the cast link search stores its result
    // in it and characterData reads the character from it.
    pImpl_ = new VLLogWizardImpl(this, pCharacter);
    bindToCharacter();
}

VLLogWizard::~VLLogWizard()
{
    delete pImpl_;
}

void VLLogWizard::print(std::ostream& out) const
{
    VLLogMobileActor::print(out);
    if (!pImpl_)
        return;
    const std::int32_t count = controlledCount();
    const std::int32_t limit = controlLimit();
    // A control limit of 0 would make the fill ratio a division by zero, so 0 is printed for it.
    // With 6 creatures and a limit of 8 the line ends in 6/8 0.75.
    out << "Mana: " << pImpl_->mana_ << "/" << maxMana() << " Mana income rate: " << raceObject().manaIncomeRate()
        << " /second"
        << " creatures " << count << "/" << limit << " "
        << (limit != 0 ? static_cast<float>(count) / static_cast<float>(limit) : 0.0f) << '\n';
    if (pImpl_->pCharacter_ && pImpl_->pCharacter_->hasPortmanteau())
        out << portmanteau();
    if (pImpl_->pAIStateMachine_)
    {
        out << *pImpl_->pAIStateMachine_ << '\n';
        if (const VLPhysAIProfile* pProfile = raceObject().aiProfile())
            out << pProfile->name() << '\n';
    }
}

// The AI work and the regeneration come before the base update, so the mobile actor's step already
// sees what the wizard decided. For a race that is not an AI race this adds nothing to the base
// update.
double VLLogWizard::update(const double& maxCPUTime, std::uint32_t flag)
{
    if (raceIsAI())
    {
        const VLLogActivityCode code = activity();
        // Thinking needs both conditions: a scenario that is running and a wizard that is idle or
        // STONE. With another activity code the state machine is not stepped at all and keeps its
        // state until the next update that passes the test.
        if (!VLLogScenario::instance().isFrozen() &&
            (code == VLLogActivityCode::NONE || code == VLLogActivityCode::STONE))
        {
            aiThink();
            aiBuildArmy();
        }
        // This stands outside the test above, so a computer wizard's mana is still regenerated
        // while the scenario is frozen or an activity is under way.
        pImpl_->regenerateMana();
    }
    return VLLogMobileActor::update(maxCPUTime, flag);
}

void VLLogWizard::addExperiencePoints(std::int32_t)
{
}

// Each handle in the book carries a race of its own, so all of them must be told; one left out
// would go on working for the old race.
void VLLogWizard::raceChanged(VLPhysRace newRace)
{
    for (VLLogSpell* pSpell : pImpl_->spells_)
        pSpell->impl().setRace(newRace);
}

// Needs the body and a character in place. The construction path runs it once as its last step,
// when the actor already has its race, its inventory and its body.
void VLLogWizard::bindToCharacter()
{
    setMasterWizard(this);
    findCastLink();
    VLLogScenario& scenario = VLLogScenario::instance();
    if (scenario.raceHasController(race()))
        scenario.raceController(race()).setWizard(this);
    VLLogCharacterData& character = characterData();
    character.setDead(false);
    character.inventory().stockInventory(inventory());
    // A character is linked to one wizard at a time, so an earlier one is released before this one
    // takes its place.
    if (character.hasWizard())
        character.unlinkWizard();
    character.linkWizard(this);
    preloadSpellModels();
}

// Walks each talisman bank of the portmanteau so that a spell's models are loaded now and not at
// its first cast. Empty talismans and names the spell store does not know are passed over.
void VLLogWizard::preloadSpellModels() const
{
    const VLLogCharacterData& character = characterData();
    if (!character.hasPortmanteau())
        return;
    const VLPhysSpellDataStore& store = VLPhysSpellDataStore::instance();
    for (std::size_t position = 0; position < VLLogPortmanteau::nBanks; ++position)
    {
        const VLLogTalismanBank& bank = character.portmanteau().talismanBank(position);
        for (std::size_t i = 0; i < bank.size(); ++i)
            if (bank.at(i).hasSpell())
                if (const VLPhysSpellData* pData = store.spellData(std::string_view(bank.at(i).spellName().c_str())))
                    pData->loadModels();
    }
}

// Dereferences the stored pointer without a test, so the character must be set. The maximum mana,
// the control limit and the portmanteau are all reached through here.
VLLogCharacterData& VLLogWizard::characterData() const
{
    return *pImpl_->pCharacter_;
}

void VLLogWizard::restoreAfterLoad()
{
    // findCastLink leaves the link as it was when it finds nothing, so it is cleared first;
    // otherwise a failed search would keep the earlier pointer.
    pImpl_->pCastLink_ = nullptr;
    findCastLink();
    // Over a copy: an object's restore changes no list, but the list is the inventory's.
    const std::vector<VLLogUseableInventoryObject*> useable(inventory().useableObjects().begin(),
                                                            inventory().useableObjects().end());
    for (VLLogUseableInventoryObject* pObject : useable)
        pObject->restoreAfterLoad(*this);
}

void VLLogWizard::registerWithWorld()
{
    VLLogMobileActor::registerWithWorld();
    restoreAfterLoad();
}

void VLLogWizard::placeAtStart()
{
    // The entity is dereferenced further down, so a wizard without one leaves here along with
    // those of other players.
    if (!isLocalPlayerWizard() || !hasEntity())
        return;
    VLLogCameras& cameras = VLLogCameras::instance();
    if (cameras.currentCameraIndex() < 0)
        return;
    MexPoint3d position;
    W4dSubject::position(&position);
    // The camera is moved before its rotation is read, so the facing worked out below belongs to
    // the camera as it stands after the move.
    cameras.currentMotionControl().moveTo(position);
    MexEulerAngles angles;
    cameras.currentCamera().globalTransform().rotation(angles);
    // Adding pi turns the azimuth by half a circle: a camera azimuth of 0.5 gives about 3.64. The
    // sum is not brought back into a fixed range here.
    const MexEulerAngles facing(MexRadians(angles.azimuth().asScalar() + std::numbers::pi_v<float>), MexRadians(0.0f),
                                MexRadians(0.0f));
    // The entity's position is kept and its former rotation is replaced whole.
    pEntity()->globalTransform(MexTransform3d(facing, pEntity()->globalTransform().position()));
}

// Mana.

std::int32_t VLLogWizard::mana() const
{
    return static_cast<std::int32_t>(pImpl_->mana_);
}

// Divides the untruncated pool, so the ratio can change while mana() stays the same.
double VLLogWizard::manaRatio() const
{
    const std::int32_t maximum = maxMana();
    return maximum == 0 ? 0.0 : pImpl_->mana_ / static_cast<float>(maximum);
}

std::int32_t VLLogWizard::maxMana() const
{
    return scaledStatistic(*pImpl_, characterData().maxMana(), VLPhysDifficultyModifiers::instance().maxMana());
}

void VLLogWizard::setMana(std::int32_t value)
{
    // std::clamp requires the upper bound not to lie below the lower one, so a negative maximum is
    // raised to 0 first. Setting 120 with a maximum of 100 stores 100.
    pImpl_->mana_ = static_cast<float>(std::clamp(value, 0, std::max(maxMana(), 0)));
    // Unlike changeMana and spendMana, this notifies even when the value is the one already held.
    notifyObservers(1, MANA_CHANGED);
    if (isNetworkDriver())
        sendMana();
}

// The pool keeps its fraction while observers, network and score work in whole points. From 10.4 a
// gain of 0.3 gives 10.7 and reports nothing; a further 0.4 gives 11.1 and reports one point.
// Small gains thus add up without a message for each.
void VLLogWizard::changeMana(float amount)
{
    const std::int32_t before = mana();
    const float gain = pImpl_->scaleManaGain(amount);
    pImpl_->mana_ = std::min(pImpl_->mana_ + gain, static_cast<float>(maxMana()));
    const std::int32_t after = mana();
    if (after == before)
        return;
    notifyObservers(1, MANA_CHANGED);
    if (isNetworkDriver())
        sendMana();
    // The score takes the difference of the whole values after capping, so mana lost to a full
    // pool is not counted: 98 plus 5 with a maximum of 100 counts 2.
    VLLogScenario::instance().raceScore(race()).addManaGained(after - before);
}

void VLLogWizard::increaseMana(float amount)
{
    changeMana(amount);
    // The income takes the amount as passed in, before scaling and capping, so it grows even when
    // the pool is already full.
    raceObject().addManaIncome(amount);
}

void VLLogWizard::spendMana(float amount)
{
    const std::int32_t before = mana();
    const float loss = pImpl_->scaleManaLoss(amount);
    pImpl_->mana_ = std::max(pImpl_->mana_ - loss, 0.0f);
    // A loss that leaves the whole part unchanged, such as 10.7 to 10.2, is still taken from the
    // pool but is neither scored nor announced.
    if (mana() == before)
        return;
    // The score receives the loss itself and not the drop in the pool: taking 30 from a pool of 20
    // leaves 0 and counts 30.
    VLLogScenario::instance().raceScore(race()).countSpellPaid(loss);
    notifyObservers(1, MANA_CHANGED);
    if (isNetworkDriver())
        sendMana();
}

// Does not test whether the wizard can afford the spell; that is for canAffordSpell beforehand. An
// empty pool shows why the raise below matters: with 0 mana and a cost of 30, spendMana would see
// 0 before and after and return without counting the spell.
void VLLogWizard::payForSpell(const VLLogISpellImpl& spell)
{
    if (!spell.hasSpellData())
        return;
    VLLogPortmanteau& book = portmanteau();
    book.chargeSpell(*spell.spellData());
    const std::int32_t cost = book.spellCost(*spell.spellData());
    // A short pool is raised to the cost first, so that the score counts the whole of it.
    if (cost > mana())
        pImpl_->mana_ = static_cast<float>(cost);
    spendMana(static_cast<float>(cost));
}

// Not a pure query: for a wizard outside the local race it may use up mana sprites, even if the
// caller then does not cast. A spell without data costs nothing and passes.
bool VLLogWizard::canAffordSpell(const VLLogISpellImpl& spell)
{
    if (!spell.hasSpellData())
        return true;
    const std::int32_t cost = portmanteau().spellCost(*spell.spellData());
    // Each round spends a use of a held sprite, so the loop ends.
    while (mana() < cost)
    {
        // A wizard of the local race is simply refused, so sprites are not used on its behalf. For
        // others a sprite must be held and manaOutlook must agree, and both are asked again on
        // each round because the last sprite changed the answer.
        if (belongsToLocalRace() || !hasManaSprites() || !manaOutlook())
            return false;
        useManaSprite();
    }
    return true;
}

bool VLLogWizard::canAfford(const VLLogSpell& spell)
{
    return canAffordSpell(spell.impl());
}

std::int32_t VLLogWizard::pendingManaCost() const
{
    return pImpl_->pendingManaCost_;
}

void VLLogWizard::setPendingManaCost(std::int32_t cost)
{
    pImpl_->pendingManaCost_ = cost;
}

void VLLogWizard::sendMana() const
{
    // Only the computer on which the race is local sends its mana. Without a session broker
    // nothing is sent, so callers need not test for a session.
    if (!VLLogNetwork::instance().isLocalRace(race()))
        return;
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker())
        pBroker->sendSetMana(clientData(), mana());
}

// Creatures.

std::int32_t VLLogWizard::controlledCount() const
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    const std::size_t actors = scenario.raceMobileActors(race()).size() + scenario.raceImmobileActors(race()).size();
    // The wizard is among its race's actors, so one is taken off: 6 mobile actors, 2 immobile ones
    // and 1 blob give 8. The size is made signed first, so an empty race gives -1 and does not
    // wrap to a huge number.
    return static_cast<std::int32_t>(actors) + raceObject().gooeyBlobCount() - 1;
}

std::int32_t VLLogWizard::controlLimit() const
{
    return scaledStatistic(*pImpl_, characterData().controlLimit(),
                           VLPhysDifficultyModifiers::instance().creatureCount());
}

// Spell book.

const ctl_pvector<VLLogSpell>& VLLogWizard::spellBook() const
{
    return pImpl_->spells_;
}

bool VLLogWizard::knowsSpell(std::int32_t spellIndex) const
{
    return pImpl_->spellMap_.contains(spellIndex);
}

VLLogSpell* VLLogWizard::spell(std::int32_t spellIndex) const
{
    const auto it = pImpl_->spellMap_.find(spellIndex);
    return it == pImpl_->spellMap_.end() ? nullptr : it->second;
}

void VLLogWizard::addSpellByIndex(std::int32_t spellIndex)
{
    // Tested before the cast to std::size_t, which would turn a negative index into a very large
    // one.
    if (spellIndex < 0)
        return;
    if (const VLPhysSpellData* pData = VLPhysSpellDataStore::instance().spellData(static_cast<std::size_t>(spellIndex)))
        pImpl_->addSpell(std::string_view(pData->name().c_str(), pData->name().length()));
}

void VLLogWizard::addSpell(std::string_view spellName)
{
    pImpl_->addSpell(spellName);
}

void VLLogWizard::rebuildSpellBook()
{
    // Observers are told while the old handles still exist, so they can let go of them; the next
    // call deletes them. Pointers obtained earlier from spell() or spellBook() must not be used
    // after a rebuild.
    notifyObservers(1, SPELL_BOOK_REBUILT);
    pImpl_->clearSpellBook();
    pImpl_->buildSpellBook();
}

VLLogSpell* VLLogWizard::findSpellByName(const ctl_pvector<VLLogSpell>& spells, std::string_view name)
{
    // Runs from the back, so of two handles with the same name the one added later is returned,
    // while spell() goes through the index map.
    for (auto it = spells.rbegin(); it != spells.rend(); ++it)
        if (std::string_view((*it)->name().c_str(), (*it)->name().length()) == name)
            return *it;
    return nullptr;
}

// Portmanteau.

VLLogPortmanteau& VLLogWizard::portmanteau() const
{
    return characterData().portmanteau();
}

bool VLLogWizard::hasFreeIngredientSlot() const
{
    return portmanteau().hasFreeIngredientSlot();
}

void VLLogWizard::addIngredient(std::string_view ingredientName)
{
    auto* pIngredient = new VLLogIngredient(string(ingredientName));
    // The shelf takes over the ingredient only when it accepts it. On refusal it still belongs to
    // this method and has to be deleted here.
    if (!portmanteau().putOnShelf(pIngredient))
        delete pIngredient;
}

bool VLLogWizard::addTalismanOfAlignment(std::string_view alignmentName)
{
    // The search is case-sensitive and "law" is tested first, so a name holding both words gives
    // LAW, and "Chaos" with a capital falls through to NEUTRAL.
    const Alignment alignment = alignmentName.find("law") != std::string_view::npos     ? LAW
                                : alignmentName.find("chaos") != std::string_view::npos ? CHAOS
                                                                                         : NEUTRAL;
    return portmanteau().addTalisman(alignment, new VLLogTalisman(alignment));
}

void VLLogWizard::removeFromPortmanteau(std::string_view ingredientName)
{
    portmanteau().removeIngredient(ingredientName);
}

void VLLogWizard::refreshPortmanteau()
{
    portmanteau().cycleAlignmentSplit();
    // No mana moves here; the mana notification is reused so that its observers also hear of the
    // new split.
    notifyObservers(1, MANA_CHANGED);
}

// AI.

void VLLogWizard::setInitialAIState(const string& name)
{
    pImpl_->aiStateName_ = name;
}

const string& VLLogWizard::aiStateName() const
{
    return pImpl_->aiStateName_;
}

void VLLogWizard::clearAIState()
{
    pImpl_->deleteAIStateMachine();
}

void VLLogWizard::aiThink()
{
    // The AI profile and the state name are read here only when a machine is made. Calling
    // setInitialAIState while one exists just stores the name; clearAIState must come first for
    // the next step to start from it.
    if (pImpl_->pAIStateMachine_ == nullptr)
        pImpl_->pAIStateMachine_ = new VLLogWizardAIStateMachine(
            *this, VLLogScenario::instance().race(race()).aiProfile(), pImpl_->aiStateName_);
    pImpl_->pAIStateMachine_->step();
}

VLLogWizardAIStateMachine* VLLogWizard::aiStateMachine() const
{
    return pImpl_->pAIStateMachine_;
}

bool VLLogWizard::considerTeleport(const MexPoint3d& point)
{
    VLLogWizardAIStateMachine* pMachine = aiStateMachine();
    // Without a state machine the answer is false; otherwise the current state decides and carries
    // out the request.
    return pMachine && pMachine->currentState().teleportTo(point);
}

double VLLogWizard::nextSummonTime() const
{
    return pImpl_->nextSummonTime_;
}

void VLLogWizard::setNextSummonTime(double worldTime)
{
    pImpl_->nextSummonTime_ = worldTime;
}

std::ostream& operator<<(std::ostream& out, const VLLogWizard& wizard)
{
    const void* pAddress = &wizard;
    out << "VLLogWizard " << pAddress << " start" << std::endl;
    out << static_cast<const void*>(wizard.pImpl_) << std::endl;
    return out << "VLLogWizard " << pAddress << " end" << std::endl;
}
