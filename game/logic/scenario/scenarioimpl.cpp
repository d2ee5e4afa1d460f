#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/avoidanceareamanager.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/fogofwarvisual.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scenario/squad.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"

#include "base/usererror.hpp"
#include "game/data/entityidregistry.hpp"
#include "game/data/objectdata.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "navigation/manager.hpp"
#include "navigation/racerelations.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"

#include <algorithm>
#include <ostream>

namespace
{
constexpr std::int32_t nRaces = 9;
// Races 1 to 8 take 300 ids each in a session; every other actor one of these.
constexpr std::uint32_t raceBandSize = 300;
constexpr std::uint32_t otherBandLow = 2900;

template <class List, class Item>
void eraseFirst(List& list, const Item* pItem)
{
    const auto found = std::find(list.begin(), list.end(), pItem);
    if (found != list.end())
        list.erase(found);
}

void warnFullBand(std::uint32_t low, std::uint32_t end)
{
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << "Every world id from " << low << " to " << end - 1 << " is in use: no id is given" << std::endl;
}

const char* const noRace = "no_race";
const char* const gooeyBlobClass = "gooey_blob";
} // namespace

VLLogScenarioImpl& VLLogScenarioImpl::instance()
{
    static VLLogScenarioImpl impl;
    return impl;
}

VLLogScenarioImpl::VLLogScenarioImpl()
    : idGenerator_(actorIdBound), actorsById_(actorIdBound), pWorldObjectsStore_(new VLLogWorldObjectsStore),
      pZonesManager_(new VLLogIStrategicZonesManager), pAvoidanceAreaManager_(new VLLogAvoidanceAreaManagerI)
{
    allActors_.setPendingReserve(512);
    immobileActors_.setPendingReserve(256);
    VLPhysDataParser::instance().addObserver(this);
}

VLLogScenarioImpl::~VLLogScenarioImpl()
{
    VLPhysDataParser::instance().removeObserver(this);
    deleteRaces();
    // A visual left by a battle without teardown stays: the render device it shows through may
    // be gone by now.
    delete pFogOfWarHandler_;
    delete pNavigation_;
    delete pWorldObjectsStore_;
    delete pZonesManager_;
    delete pAvoidanceAreaManager_;
    for (VLLogRaceData* pRace : logicalRaces_)
        delete pRace;
}

void VLLogScenarioImpl::createRaces()
{
    deleteRaces();
    races_.setPendingReserve(nRaces);
    for (std::int32_t number = 0; number < nRaces; ++number)
        races_.push_back(new VLLogIRace(number));
    races_[0]->setType(VLLogRaceType::AI);
}

void VLLogScenarioImpl::deleteRaces()
{
    for (VLLogIRace* pRace : races_)
        delete pRace;
    races_.clear();
}

void VLLogScenarioImpl::teardown()
{
    if (pScoreSheet_)
        for (std::int32_t number = 0; number < nRaces && number < static_cast<std::int32_t>(races_.size()); ++number)
            if (raceHasName(number))
                pScoreSheet_->addRaceScore(raceName(number), raceScore(number));
    SimManager::instance().deleteAll();
    SimManager::instance().clearEvents();

    deleteFogOfWar();
    delete pNavigation_;
    pNavigation_ = nullptr;
    if (pScoreSheet_)
    {
        pScoreSheet_->setRaceNames(logicalRaces_);
        if (gameData_.gameType() == VLLogGameType::SINGLE_PLAYER_GAME && !races_.empty())
            pScoreSheet_->setOutcome(raceAchieved(localRace()) ? VLLogScoreSheet::VICTORY : VLLogScoreSheet::DEFEAT);
    }
    for (VLLogRaceData* pRace : logicalRaces_)
        delete pRace;
    logicalRaces_.clear();
    localRaceSet_ = false;
    racesRead_ = false;
    deleteRaces();
    pZonesManager_->clear();
    gameData_.setLevel(nullptr);
    pScoreSheet_ = nullptr;
    pCastOfCharacters_ = nullptr;
    pAvoidanceAreaManager_->clear();
}

void VLLogScenarioImpl::update()
{
    for (std::int32_t number = 1; number < nRaces; ++number)
        raceScore(number).sendIfChanged();
    if (pFogOfWarMemento_)
        pFogOfWarMemento_->update();
}

void VLLogScenarioImpl::setFogOfWarHandler(NavFogOfWarHandler* pHandler)
{
    if (pHandler == pFogOfWarHandler_)
        return;
    deleteFogOfWar();
    pFogOfWarHandler_ = pHandler;
}

void VLLogScenarioImpl::deleteFogOfWar()
{
    // The visual draws the grid's cells: it goes first.
    delete pFogOfWarMemento_;
    pFogOfWarMemento_ = nullptr;
    delete pFogOfWarHandler_;
    pFogOfWarHandler_ = nullptr;
}

void VLLogScenarioImpl::bindFogOfWarToLocalRace()
{
    if (!localRaceSet_ || !pFogOfWarHandler_)
        return;
    const auto race = static_cast<std::uint32_t>(localRace_);
    if (!pFogOfWarHandler_->tracksRace(race))
        pFogOfWarHandler_->trackRace(race);
    if (!pFogOfWarMemento_)
    {
        pFogOfWarMemento_ = new VLLogFogOfWarVisual(*pFogOfWarHandler_, race);
        pFogOfWarMemento_->setFrozen(frozen_);
    }
}

void VLLogScenarioImpl::setFrozen(bool frozen)
{
    frozen_ = frozen;
    if (pFogOfWarMemento_)
    {
        pFogOfWarHandler_->clearRevealedCircles(static_cast<std::uint32_t>(localRace_));
        pFogOfWarMemento_->setFrozen(frozen);
    }
}

void VLLogScenarioImpl::addActor(VLLogActor* pActor)
{
    actorsById_.set(pActor->clientData(), pActor);
    allActors_.push_back(pActor);
    race(pActor->race()).addActor(pActor);
    pActor->attach(this);
    VLPhysEntityIdRegistry::instance().assignActorId(pActor->physicalActor());
    if (pActor->actorType() == VLLogActor::ARTIFACT)
        immobileActors_.push_back(pActor);
    for (VLLogScenarioActorObserver* pObserver : actorObservers_)
        pObserver->actorAdded(pActor);
}

void VLLogScenarioImpl::removeActor(VLLogActor* pActor)
{
    const auto listed = std::find(allActors_.begin(), allActors_.end(), pActor);
    if (listed == allActors_.end())
        return;
    pActor->detach(this);
    unregister(pActor, listed);
}

void VLLogScenarioImpl::unregister(VLLogActor* pActor, ctl_pvector<VLLogActor>::iterator listed)
{
    if (actorsById_[pActor->clientData()] == pActor)
        actorsById_.clear(pActor->clientData());
    if (listed != allActors_.end())
    {
        allActors_.erase(listed);
        if (!races_.empty())
            race(pActor->race()).removeActor(pActor);
    }
    if (pActor->actorType() == VLLogActor::ARTIFACT)
        eraseFirst(immobileActors_, pActor);
    for (VLLogScenarioActorObserver* pObserver : actorObservers_)
        pObserver->actorRemoved(pActor);
}

bool VLLogScenarioImpl::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    // Only actors are observed.
    auto* pActor = static_cast<VLLogActor*>(static_cast<SimActor*>(pSubject));
    unregister(pActor, std::find(allActors_.begin(), allActors_.end(), pActor));
    return false;
}

void VLLogScenarioImpl::dataReloaded() {}

std::uint32_t VLLogScenarioImpl::allocateActorId(VLLogActor* pActor, bool isMobile)
{
    std::uint32_t low = 1;
    std::uint32_t end = actorIdBound;
    const bool banded = NetNetwork::instance().isSessionOpen();
    if (banded)
    {
        const auto race = static_cast<std::uint32_t>(pActor->race());
        if ((isMobile || pActor->physicalClassName() == gooeyBlobClass) && race >= 1 && race <= 8)
        {
            low = raceBandSize * race - (raceBandSize - 1);
            end = raceBandSize * race + 1;
        }
        else
            low = otherBandLow;
    }
    const std::uint32_t id = banded ? idGenerator_.nextIdInRange(low, end) : idGenerator_.nextId();
    if (id == 0)
        warnFullBand(low, end);
    return id;
}

std::uint32_t VLLogScenarioImpl::allocateObjectId(VLLogHandHeldObject*)
{
    const std::uint32_t id = idGenerator_.nextId();
    if (id == 0)
        warnFullBand(1, actorIdBound);
    return id;
}

void VLLogScenarioImpl::reserveActorId(std::uint32_t id)
{
    idGenerator_.markUsed(id);
}

void VLLogScenarioImpl::freeActorId(std::uint32_t id)
{
    idGenerator_.freeId(id);
}

bool VLLogScenarioImpl::hasActor(std::uint32_t id) const
{
    return id < actorIdBound && actorsById_[id] != nullptr;
}

VLLogActor& VLLogScenarioImpl::actor(std::uint32_t id) const
{
    return *static_cast<VLLogActor*>(actorsById_[id]);
}

bool VLLogScenarioImpl::findActorIdByName(std::string_view className, std::int32_t number, std::uint32_t& id) const
{
    for (const VLLogActor* pActor : raceActors(number))
        if (std::string_view(pActor->physicalData().name()) == className)
        {
            id = pActor->clientData();
            return true;
        }
    id = 0;
    return false;
}

const ctl_vector<VLLogActor*>& VLLogScenarioImpl::raceActors(std::int32_t number) const
{
    return race(number).allActors();
}

const ctl_pvector<VLLogActor>& VLLogScenarioImpl::raceMobileActors(std::int32_t number) const
{
    return race(number).mobileActors();
}

const ctl_pvector<VLLogActor>& VLLogScenarioImpl::raceImmobileActors(std::int32_t number) const
{
    return race(number).immobileActors();
}

void VLLogScenarioImpl::addActorObserver(VLLogScenarioActorObserver* pObserver)
{
    actorObservers_.push_back(pObserver);
}

void VLLogScenarioImpl::removeActorObserver(VLLogScenarioActorObserver* pObserver)
{
    eraseFirst(actorObservers_, pObserver);
}

void VLLogScenarioImpl::notifyActorLeftViaPortal(VLLogEntryExitPortal* pPortal, VLLogActor* pActor, double seconds)
{
    for (VLLogScenarioActorObserver* pObserver : actorObservers_)
        pObserver->actorLeftViaPortal(pPortal, pActor, seconds);
}

VLLogProcess& VLLogScenarioImpl::raceProcess(std::int32_t number) const
{
    return race(number).process();
}

VLLogScore& VLLogScenarioImpl::raceScore(std::int32_t number) const
{
    return race(number).score();
}

VLLogSquad& VLLogScenarioImpl::raceGroup(std::int32_t number, std::uint32_t i) const
{
    return race(number).squad(i);
}

bool VLLogScenarioImpl::raceHasController(std::int32_t number) const
{
    return race(number).hasController();
}

VLLogController& VLLogScenarioImpl::raceController(std::int32_t number) const
{
    return race(number).controller();
}

bool VLLogScenarioImpl::localRaceHasController() const
{
    return localRaceSet_ && raceHasController(localRace_);
}

void VLLogScenarioImpl::setLocalRace(std::int32_t number)
{
    localRace_ = number;
    localRaceSet_ = true;
}

bool VLLogScenarioImpl::raceIsKnown(std::string_view name) const
{
    if (name == noRace)
        return true;
    return std::any_of(logicalRaces_.begin(), logicalRaces_.end(),
                       [name](const VLLogRaceData* pRace) { return std::string_view(pRace->name()) == name; });
}

std::int32_t VLLogScenarioImpl::raceByName(std::string_view name) const
{
    for (const VLLogRaceData* pRace : logicalRaces_)
        if (std::string_view(pRace->name()) == name)
            return static_cast<std::int32_t>(pRace->raceNumber());
    return 0;
}

VLLogRaceType VLLogScenarioImpl::raceTypeByName(std::string_view name) const
{
    for (const VLLogRaceData* pRace : logicalRaces_)
        if (std::string_view(pRace->name()) == name)
            return pRace->raceType();
    return VLLogRaceType::AI;
}

bool VLLogScenarioImpl::raceHasName(std::int32_t number) const
{
    return std::any_of(logicalRaces_.begin(), logicalRaces_.end(), [number](const VLLogRaceData* pRace) {
        return static_cast<std::int32_t>(pRace->raceNumber()) == number;
    });
}

const string& VLLogScenarioImpl::raceName(std::int32_t number) const
{
    for (const VLLogRaceData* pRace : logicalRaces_)
        if (static_cast<std::int32_t>(pRace->raceNumber()) == number)
            return pRace->name();
    return logicalRaces_.front()->name();
}

void VLLogScenarioImpl::setRaceNames(const ctl_pvector<VLLogRaceData>& races)
{
    for (VLLogRaceData* pRace : logicalRaces_)
        if (std::find(races.begin(), races.end(), pRace) == races.end())
            delete pRace;
    logicalRaces_ = races;
}

Disposition VLLogScenarioImpl::disposition(std::int32_t a, std::int32_t b) const
{
    return race(a).dispositionTo(b);
}

void VLLogScenarioImpl::setDisposition(std::int32_t a, std::int32_t b, Disposition disposition)
{
    race(a).setDispositionTo(b, disposition);
    if (pScoreSheet_ && raceHasName(a) && raceHasName(b))
        pScoreSheet_->setDisposition(raceName(a), raceName(b), disposition);
    if (pNavigation_)
        vlLogMarkFriend(pNavigation_->raceRelations(), a, b, disposition, false);
}

void VLLogScenarioImpl::setMutualDisposition(std::int32_t a, std::int32_t b, Disposition disposition)
{
    setDisposition(a, b, disposition);
    setDisposition(b, a, disposition);
}

void VLLogScenarioImpl::setRaceAchievement(std::string_view name, std::int32_t value)
{
    if (raceIsKnown(name) && name != noRace)
        race(raceByName(name)).setAchievement(value);
}

bool VLLogScenarioImpl::raceAchieved(std::int32_t number) const
{
    return race(number).achievement() == 1;
}

ctl_vector<std::int32_t> VLLogScenarioImpl::aiRaces() const
{
    ctl_vector<std::int32_t> numbers;
    for (std::int32_t number = 1; number < nRaces; ++number)
        if (raceHasController(number) && raceController(number).raceType() == VLLogRaceType::AI)
            numbers.push_back(number);
    return numbers;
}

const VLPhysStatisticsSource* VLLogScenarioImpl::statisticsSource(const string& name, const string& className) const
{
    const VLLogCharacterLabel label(name, className);
    if (pCastOfCharacters_ && pCastOfCharacters_->contains(label))
        return &pCastOfCharacters_->find(label);
    return VLPhysDataParser::instance().classStatistics(className);
}

const VLPhysStatisticsSource* VLLogScenarioImpl::statisticsSource(std::int32_t number, const string& className) const
{
    return statisticsSource(number != 0 && raceHasName(number) ? raceName(number) : string(), className);
}

void VLLogScenarioImpl::setStrategicZonesManager(VLLogIStrategicZonesManager* pManager)
{
    if (pManager == pZonesManager_)
        return;
    delete pZonesManager_;
    pZonesManager_ = pManager;
}

void VLLogScenarioImpl::setAvoidanceAreaManager(VLLogAvoidanceAreaManagerI* pManager)
{
    if (pManager == pAvoidanceAreaManager_)
        return;
    delete pAvoidanceAreaManager_;
    pAvoidanceAreaManager_ = pManager;
}

std::ostream& operator<<(std::ostream& out, const VLLogScenarioImpl& impl)
{
    out << "Races: " << impl.races_.size() << "\n";
    for (std::size_t i = 0; i < impl.races_.size(); ++i)
        out << "[" << i << "] " << impl.races_[i]->allActors().size() << " ";
    return out << "\n";
}
