/*
 * Gives the game one object to call and passes nearly every call straight to the registry, whose
 * address is taken once, in the constructor. What a forwarded call does with an unknown id, race
 * or name is therefore decided on the registry's side. Two operations do work of their own:
 * setWizardInConversation reaches a race's wizard through its controller, and
 * applyStartingUpgrades, a static that never touches the registry, spends a character's experience
 * pot. createStartingPortmanteau and actorIdLimit go to static functions of the registry's class
 * instead of its instance.
 */
#include "game/logic/scenario/scenario.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/portmanteau.hpp"
#include "game/logic/spells/startingupgrade.hpp"

#include "maths/point3d.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"

#include <algorithm>
#include <array>
#include <ostream>

VLLogScenario& VLLogScenario::instance()
{
    // The local static is built on the first call and, by the language's rules, just once. Its
    // constructor asks for the registry, so the registry must be obtainable by the time of that
    // first call.
    static VLLogScenario scenario;
    return scenario;
}

// The pointer is borrowed: the destructor is defaulted and deletes nothing. It points to a
// non-const registry, which is why const methods here can still hand out references through which
// the world can be changed.
VLLogScenario::VLLogScenario() : pImpl_(&VLLogScenarioImpl::instance()) {}

void VLLogScenario::teardown() { pImpl_->teardown(); }
void VLLogScenario::update() { pImpl_->update(); }
bool VLLogScenario::load(const VLLogGameData& gameData) { return pImpl_->load(gameData); }
MexPoint3d VLLogScenario::findPlacement(std::int32_t race, const string& className) const
{
    return pImpl_->findPlacement(race, className);
}
void VLLogScenario::createRaceWizard(std::int32_t race) { pImpl_->createRaceWizard(race); }
void VLLogScenario::destroyGooeyBlobs() { pImpl_->destroyGooeyBlobs(); }
VLLogCharacterData& VLLogScenario::characterData(std::int32_t race, const string& className)
{
    return pImpl_->characterData(race, className);
}
VLLogCharacterData& VLLogScenario::characterData(const string& raceName, const string& className)
{
    return pImpl_->characterData(raceName, className);
}
VLLogCharacterData& VLLogScenario::characterDataWithPortmanteau(std::int32_t race, const string& className,
                                                               const string& portmanteauName)
{
    return pImpl_->characterDataWithPortmanteau(race, className, portmanteauName);
}
VLLogCharacterData& VLLogScenario::characterDataWithPortmanteau(const string& raceName, const string& className,
                                                               const string& portmanteauName)
{
    return pImpl_->characterDataWithPortmanteau(raceName, className, portmanteauName);
}
// Static on both sides, so it can run without the facade having been made. The result belongs to
// the caller through the unique_ptr, which needs the full VLLogPortmanteau type to destroy it; the
// header only declares that type, hence the include of portmanteau.hpp above.
std::unique_ptr<VLLogPortmanteau> VLLogScenario::createStartingPortmanteau(const string& className,
                                                                           const VLLogGameData& gameData,
                                                                           bool ingredientsIntoTalismans,
                                                                           const VLLogCharacterData& character)
{
    return VLLogScenarioImpl::createStartingPortmanteau(className, gameData, ingredientsIntoTalismans, character);
}
bool VLLogScenario::finishLoading(const VLLogGameData& gameData) { return pImpl_->finishLoading(gameData); }

void VLLogScenario::addActor(VLLogActor* pActor) { pImpl_->addActor(pActor); }
void VLLogScenario::removeActor(VLLogActor* pActor) { pImpl_->removeActor(pActor); }
std::uint32_t VLLogScenario::allocateActorId(VLLogActor* pActor, bool isMobile)
{
    return pImpl_->allocateActorId(pActor, isMobile);
}
std::uint32_t VLLogScenario::allocateObjectId(VLLogHandHeldObject* pObject) { return pImpl_->allocateObjectId(pObject); }
void VLLogScenario::reserveActorId(std::uint32_t id) { pImpl_->reserveActorId(id); }
void VLLogScenario::freeActorId(std::uint32_t id) { pImpl_->freeActorId(id); }
std::uint32_t VLLogScenario::actorIdLimit() const { return VLLogScenarioImpl::actorIdLimit(); }
bool VLLogScenario::hasActor(std::uint32_t id) const { return pImpl_->hasActor(id); }
// The answer is a reference, so it has no null to stand for a missing actor; where an id may be
// out of date, ask hasActor first.
VLLogActor& VLLogScenario::actor(std::uint32_t id) const { return pImpl_->actor(id); }
bool VLLogScenario::findActorIdByName(std::string_view className, std::int32_t race, std::uint32_t& id) const
{
    return pImpl_->findActorIdByName(className, race, id);
}
const ctl_pvector<VLLogActor>& VLLogScenario::allActors() const { return pImpl_->allActors(); }
const ctl_vector<VLLogActor*>& VLLogScenario::raceActors(std::int32_t race) const { return pImpl_->raceActors(race); }
const ctl_pvector<VLLogActor>& VLLogScenario::raceMobileActors(std::int32_t race) const
{
    return pImpl_->raceMobileActors(race);
}
const ctl_pvector<VLLogActor>& VLLogScenario::raceImmobileActors(std::int32_t race) const
{
    return pImpl_->raceImmobileActors(race);
}

std::int32_t VLLogScenario::immobileActorsMode() const
{
    return pImpl_->immobileActorsMode();
}

void VLLogScenario::setImmobileActorsMode(std::int32_t mode)
{
    pImpl_->setImmobileActorsMode(mode);
}
void VLLogScenario::addActorObserver(VLLogScenarioActorObserver* pObserver) { pImpl_->addActorObserver(pObserver); }
void VLLogScenario::removeActorObserver(VLLogScenarioActorObserver* pObserver)
{
    pImpl_->removeActorObserver(pObserver);
}
void VLLogScenario::notifyActorLeftViaPortal(VLLogEntryExitPortal* pPortal, VLLogActor* pActor, double seconds)
{
    pImpl_->notifyActorLeftViaPortal(pPortal, pActor, seconds);
}

VLLogIRace& VLLogScenario::race(std::int32_t number) const { return pImpl_->race(number); }
VLLogProcess& VLLogScenario::raceProcess(std::int32_t number) const { return pImpl_->raceProcess(number); }
VLLogProcess& VLLogScenario::neutralProcess() const { return pImpl_->neutralProcess(); }
VLLogScore& VLLogScenario::raceScore(std::int32_t number) const { return pImpl_->raceScore(number); }
VLLogSquad& VLLogScenario::raceGroup(std::int32_t number, std::uint32_t i) const { return pImpl_->raceGroup(number, i); }
bool VLLogScenario::raceHasController(std::int32_t number) const { return pImpl_->raceHasController(number); }
// Also a reference without a null: ask raceHasController first, as setWizardInConversation below
// does.
VLLogController& VLLogScenario::raceController(std::int32_t number) const { return pImpl_->raceController(number); }
std::int32_t VLLogScenario::localRace() const { return pImpl_->localRace(); }
bool VLLogScenario::hasLocalRace() const { return pImpl_->hasLocalRace(); }
bool VLLogScenario::localRaceHasController() const { return pImpl_->localRaceHasController(); }
VLLogController& VLLogScenario::localController() const { return pImpl_->localController(); }
void VLLogScenario::setLocalRace(std::int32_t number) { pImpl_->setLocalRace(number); }
bool VLLogScenario::raceIsKnown(std::string_view name) const { return pImpl_->raceIsKnown(name); }
// Callers with a name from a file test it with raceIsKnown before they come here, as the
// not_used_by lists in scenariocontent.cpp do.
std::int32_t VLLogScenario::raceByName(std::string_view name) const { return pImpl_->raceByName(name); }
bool VLLogScenario::raceHasName(std::int32_t number) const { return pImpl_->raceHasName(number); }
const string& VLLogScenario::raceName(std::int32_t number) const { return pImpl_->raceName(number); }
void VLLogScenario::setRaceNames(const ctl_pvector<VLLogRaceData>& races) { pImpl_->setRaceNames(races); }
Disposition VLLogScenario::disposition(std::int32_t a, std::int32_t b) const { return pImpl_->disposition(a, b); }
void VLLogScenario::setDisposition(std::int32_t a, std::int32_t b, Disposition disposition)
{
    pImpl_->setDisposition(a, b, disposition);
}
void VLLogScenario::setMutualDisposition(std::int32_t a, std::int32_t b, Disposition disposition)
{
    pImpl_->setMutualDisposition(a, b, disposition);
}
void VLLogScenario::setRaceAchievement(std::string_view name, std::int32_t value)
{
    pImpl_->setRaceAchievement(name, value);
}

VLLogGameData& VLLogScenario::gameData() const { return pImpl_->gameData(); }
bool VLLogScenario::hasLevel() const { return pImpl_->hasLevel(); }
VLLogWorldObjectsStore& VLLogScenario::worldObjectsStore() const { return pImpl_->worldObjectsStore(); }
VLLogTrap* VLLogScenario::trapByName(std::string_view name) const { return pImpl_->trapByName(name); }
const ctl_pvector<VLLogEntryExitPortal>& VLLogScenario::entryExitPortals() const
{
    return pImpl_->entryExitPortals();
}
bool VLLogScenario::hasEntryExitPortal(std::string_view name) const { return pImpl_->hasEntryExitPortal(name); }
// The name must be one for which hasEntryExitPortal answers true; the registry's search has no
// answer for an unknown name.
VLLogEntryExitPortal& VLLogScenario::entryExitPortal(std::string_view name) const
{
    return pImpl_->entryExitPortal(name);
}
// A count, not the list. placeOfPowerById answers for that many ids in a row: with 3 places these
// are 7000, 7001 and 7002.
std::size_t VLLogScenario::placesOfPower() const { return pImpl_->nPlacesOfPower(); }
VLLogPlaceOfPower* VLLogScenario::placeOfPowerById(std::uint32_t id) const { return pImpl_->placeOfPowerById(id); }
VLLogIStrategicZonesManager& VLLogScenario::strategicZonesManager() const { return pImpl_->strategicZonesManager(); }
void VLLogScenario::setStrategicZonesManager(VLLogIStrategicZonesManager* pManager)
{
    pImpl_->setStrategicZonesManager(pManager);
}
VLLogAvoidanceAreaManagerI& VLLogScenario::avoidanceAreaManager() const { return pImpl_->avoidanceAreaManager(); }
void VLLogScenario::setAvoidanceAreaManager(VLLogAvoidanceAreaManagerI* pManager)
{
    pImpl_->setAvoidanceAreaManager(pManager);
}
// May be null. The registry tests its cast before it makes wizards from the scenario's instances,
// and callers here need the same test.
VLLogCastOfCharacters* VLLogScenario::castOfCharacters() const { return pImpl_->castOfCharacters(); }
const ctl_vector<SysPathName>& VLLogScenario::modelSetFiles() const { return pImpl_->modelSetFiles(); }
void VLLogScenario::loadPersistedModels(const SysPathName& path) { pImpl_->loadPersistedModels(path); }
void VLLogScenario::setCastOfCharacters(VLLogCastOfCharacters* pCast) { pImpl_->setCastOfCharacters(pCast); }
// May be null as well; milestones read while there is no sheet are checked and then dropped.
VLLogScoreSheet* VLLogScenario::scoreSheet() const { return pImpl_->scoreSheet(); }
void VLLogScenario::setScoreSheet(VLLogScoreSheet* pSheet) { pImpl_->setScoreSheet(pSheet); }
bool VLLogScenario::hasNavigation() const { return pImpl_->hasNavigation(); }
NavManager& VLLogScenario::navigation() const { return pImpl_->navigation(); }
VLLogNavRaceHandler* VLLogScenario::navRaceHandler() const { return pImpl_->navRaceHandler(); }
NavFogOfWarHandler* VLLogScenario::fogOfWarHandler() const { return pImpl_->fogOfWarHandler(); }
void VLLogScenario::revealMapToLocalRace() { pImpl_->revealMapToLocalRace(); }
bool VLLogScenario::fogOfWarEnabled() const { return pImpl_->fogOfWarEnabled(); }
VLLogFogOfWarVisual& VLLogScenario::fogOfWarMemento() { return pImpl_->fogOfWarMemento(); }
const VLLogFogOfWarVisual& VLLogScenario::fogOfWarMemento() const { return pImpl_->fogOfWarMemento(); }
// The registry marks "no override" by answering the race itself. If race 3 is shown as race 5, the
// answer for 3 is 5 and this is true; without an override it is 3 and this is false. An override
// of a race to itself therefore counts as none.
bool VLLogScenario::hasScannerOverride(std::int32_t race) const { return pImpl_->scannerOverride(race) != race; }
std::int32_t VLLogScenario::scannerDisplayRace(std::int32_t race) const { return pImpl_->scannerOverride(race); }
bool VLLogScenario::isFrozen() const { return pImpl_->isFrozen(); }
void VLLogScenario::setFrozen(bool frozen) { pImpl_->setFrozen(frozen); }

// The controller is asked for only once raceHasController has said yes, and the wizard is
// dereferenced only once hasWizard has. The order of the two tests matters, and a race that fails
// either is left alone without an error.
void VLLogScenario::setWizardInConversation(std::int32_t race, bool on)
{
    if (!raceHasController(race) || !raceController(race).hasWizard())
        return;
    VLLogActor& wizard = *raceController(race).wizard();
    if (on)
    {
        // The orders go first, then the activity is set. Switching off clears the activity and
        // nothing more, so orders cancelled here are not given back when the conversation ends.
        wizard.cancelOrders();
        wizard.setActivity(VLLogActivityCode::CONVERSATION);
    }
    else
        wizard.clearActivity(VLLogActivityCode::CONVERSATION);
}

std::ostream& operator<<(std::ostream& out, const VLLogScenario& scenario)
{
    return out << "VLLogScenario " << *scenario.pImpl_;
}

// Goes over the same sorted records twice: first for the shares set by the percentages, then in
// single steps for what the shares left in the pot. The character is changed in place, and a pot
// that is empty after the first pass skips the second.
void VLLogScenario::applyStartingUpgrades(VLLogCharacterData& character)
{
    // The class is looked up by the class name in the character's label. A null answer is allowed
    // for and leaves the four splits at zero.
    const VLPhysWizardObjectData* pClass = VLPhysDataParser::instance().wizardObjectData(character.label().className);
    // Read once, before anything is spent, so the four records work from the same total although
    // the earlier ones have already drawn on the pot when the later ones are applied. The cast to
    // unsigned expects a pot that is not negative.
    const std::uint32_t experience = static_cast<std::uint32_t>(character.experiencePot().points());
    std::array<std::int32_t, 4> splits{};
    if (pClass)
        splits = {pClass->firstConfigurationSplit(), pClass->secondConfigurationSplit(),
                  pClass->thirdConfigurationSplit(), pClass->fourthConfigurationSplit()};
    // The outer braces are for std::array and the inner ones for the array it holds. The order of
    // the rows is also the tie-break for the sort below, so moving a row changes who buys first
    // when percentages are equal.
    std::array<StartingUpgrade, 4> records{{
        {experience, static_cast<std::uint32_t>(splits[0]), MAX_HIT_POINTS},
        {experience, static_cast<std::uint32_t>(splits[1]), MAX_MANA},
        {experience, static_cast<std::uint32_t>(splits[2]), CONTROL_LIMIT},
        {experience, static_cast<std::uint32_t>(splits[3]), TALISMANS},
    }};
    // The sort must be stable to keep equal percentages in table order. Splits of 40, 20, 20 and
    // 20 give mana, control limit, talismans, then hit points; an unstable sort could shuffle the
    // three equal ones and spend the same pot differently.
    std::stable_sort(records.begin(), records.end(), startingUpgradeLess);
    for (const StartingUpgrade& record : records)
        record.apply(character);
    // Starts true only to let the first round in; from then on it tells whether the last round
    // bought anything.
    bool bought = true;
    while (bought && character.experiencePot().points() > 0)
    {
        // Reset for each round, so a round without a purchase ends the loop even with points left
        // in the pot, when no record can take a further step. Without the reset, one early
        // purchase would keep the loop alive for as long as points remained.
        bought = false;
        // applyOnce stands on the left of the || so that it is called for each record. With bought
        // first, the || would stop at the first purchase and the records after it would lose their
        // turn in that round. The pot is tested between rounds, not between records.
        for (const StartingUpgrade& record : records)
            bought = record.applyOnce(character) || bought;
    }
}
