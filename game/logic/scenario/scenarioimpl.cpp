/*
 * Holds the running battle's state in one instance: actors by id and in lists, nine numbered
 * races, the navigation space, the fog of war and the managers for zones and avoidance areas. The
 * races must exist before an actor is added, since adding looks up the actor's race. finishLoading
 * stores the game data and builds the navigation space and the fog grid; the fog's visual follows
 * once the local race is known as well. Actors are observed from addActor on, so one that ends by
 * itself leaves the same lists as one removed by call. teardown takes the battle apart in a fixed
 * order, because scores, names, models and sight are still read while it runs.
 */
#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/burnmanager.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/orders/spelltactics.hpp"
#include "game/logic/scenario/avoidanceareamanager.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/fogofwarvisual.hpp"
#include "game/logic/scenario/layoutinfo.hpp"
#include "game/logic/scenario/navcallbacks.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/options.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scenario/squad.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/scenario/trap.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"

#include "base/progressreporter.hpp"
#include "base/usererror.hpp"
#include "game/data/entityidregistry.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/immobileactor.hpp"
#include "game/data/objectdata.hpp"
#include "maths/alignedbox3d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "navigation/manager.hpp"
#include "navigation/navigationconfig.hpp"
#include "navigation/obstaclefilereader.hpp"
#include "navigation/racerelations.hpp"
#include "network/network.hpp"
#include "render/boundingvolume.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "terrain/levelingame.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>

namespace
{
// Race numbers run from 0 to 8 and are also the indices into races_. Loops that start at 1 leave
// out race 0, which is also what raceByName gives for an unlisted name.
constexpr std::int32_t nRaces = 9;
// Races 1 to 8 take 300 ids each in a session; every other actor one of these.
constexpr std::uint32_t raceBandSize = 300;
// The last race band ends at 300 * 8 = 2400, so allocateActorId gives none of 2401 to 2899 in a
// session.
constexpr std::uint32_t otherBandLow = 2900;

// An item that is not listed leaves the list as it is, so callers need not test first.
template <class List, class Item>
void eraseFirst(List& list, const Item* pItem)
{
    const auto found = std::find(list.begin(), list.end(), pItem);
    if (found != list.end())
        list.erase(found);
}

// The end is exclusive: for race 2 the arguments are 301 and 601, and the message names 301 to
// 600.
void warnFullBand(std::uint32_t low, std::uint32_t end)
{
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << "Every world id from " << low << " to " << end - 1 << " is in use: no id is given" << std::endl;
}

// The navigation space's finest cells.
constexpr float navigationLeafSize = 10.0f;
// The level's usable extent stops this short of its far edges; samples keep this off a box's.
constexpr double domainMargin = 0.0001;

const char* const noRace = "no_race";
const char* const gooeyBlobClass = "gooey_blob";
} // namespace

// Built on the first call and destroyed at exit. Statics go in the reverse order of their
// completion, which is why the constructor touches the singletons that have to outlive this one.
VLLogScenarioImpl& VLLogScenarioImpl::instance()
{
    static VLLogScenarioImpl impl;
    return impl;
}

// The id generator and the table of actors share one bound, so an id that is given out always has
// a slot in the table. The three managers made here are owned and can be replaced through their
// setters.
VLLogScenarioImpl::VLLogScenarioImpl()
    : idGenerator_(actorIdBound), actorsById_(actorIdBound), pWorldObjectsStore_(new VLLogWorldObjectsStore),
      pZonesManager_(new VLLogIStrategicZonesManager), pAvoidanceAreaManager_(new VLLogAvoidanceAreaManagerI)
{
    allActors_.setPendingReserve(512);
    immobileActors_.setPendingReserve(256);
    // Leads to dataReloaded when the data is read again; the destructor takes the registration
    // back.
    VLPhysDataParser::instance().addObserver(this);
    // Made before the scenario, so it outlives it: actors deleted at exit queue their visuals.
    W4dDeletionQueue::instance();
    // The same for what the teardown empties: a teardown at exit finds them still there.
    VLLogCameras::instance();
    VLLogBurnManager::instance();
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

// Old races are deleted first, so references to them, their scores or their squads don't survive
// this call.
void VLLogScenarioImpl::createRaces()
{
    deleteRaces();
    races_.setPendingReserve(nRaces);
    for (std::int32_t number = 0; number < nRaces; ++number)
        races_.push_back(new VLLogIRace(number));
    // Matches raceTypeByName, which also answers AI for a name that is not listed.
    races_[0]->setType(VLLogRaceType::AI);
}

// The list is emptied as well as its races deleted: unregister and teardown test for an empty list
// before they look up a race.
void VLLogScenarioImpl::deleteRaces()
{
    for (VLLogIRace* pRace : races_)
        delete pRace;
    races_.clear();
}

// The order matters throughout. Scores are copied while races and names exist, actors go before
// the races they are listed in, fog goes before navigation, and the names are handed to the score
// sheet before the logical races are deleted.
void VLLogScenarioImpl::teardown()
{
    // Numbers without a logical race are skipped: raceName would answer with the first race's
    // name, and their scores would be filed under it.
    if (pScoreSheet_)
        for (std::int32_t number = 0; number < nRaces && number < static_cast<std::int32_t>(races_.size()); ++number)
            if (raceHasName(number))
                pScoreSheet_->addRaceScore(raceName(number), raceScore(number));
    VLLogCameras::instance().clear();
    VLLogBurnManager::instance().clear();
    // The characters take over their wizards' objects; then every actor's objects go, before the
    // actors themselves.
    if (pCastOfCharacters_)
        for (VLLogCharacterData* pCharacter : pCastOfCharacters_->characters())
            pCharacter->unlinkWizard();
    for (VLLogActor* pActor : allActors_)
        pActor->inventory().clear();
    // Actors that end here come off the lists through beNotified, which still looks up their race.
    // That is why deleteRaces comes further down.
    SimManager::instance().deleteAll();
    SimManager::instance().clearEvents();
    // An object lying in the world outside every process (one read with a saved actor) goes now,
    // while its model and sight still have their scene and navigation.
    pWorldObjectsStore_->deleteObjects();
    traps_.clear();
    deleteEntryExitPortals();
    placesOfPower_.clear();

    deleteFogOfWar();
    deleteNavigation();
    if (pScoreSheet_)
    {
        // Both calls read what is deleted just below: the names from the logical races, the
        // outcome from the local race's achievement.
        pScoreSheet_->setRaceNames(logicalRaces_);
        if (gameData_.gameType() == VLLogGameType::SINGLE_PLAYER_GAME && !races_.empty())
            pScoreSheet_->setOutcome(raceAchieved(localRace()) ? VLLogScoreSheet::VICTORY : VLLogScoreSheet::DEFEAT);
    }
    for (VLLogRaceData* pRace : logicalRaces_)
        delete pRace;
    logicalRaces_.clear();
    // The number in localRace_ stays, but with the flag down neither bindFogOfWarToLocalRace nor
    // localRaceHasController uses the old battle's value.
    localRaceSet_ = false;
    racesRead_ = false;
    placesRead_ = false;
    deleteRaces();
    pZonesManager_->clear();
    // Without a level, domainsUnderBox finds nothing and setUpNavigation refuses to build.
    gameData_.setLevel(nullptr);
    clearContent();
    // From here on setDisposition, statisticsSource and findCharacterData pass over the sheet and
    // the cast, as they test these pointers first.
    pScoreSheet_ = nullptr;
    pCastOfCharacters_ = nullptr;
    pAvoidanceAreaManager_->deleteAreas();
    // The AI states, targeters and behaviours that held tactics went with the actors.
    clearSpellTactics();
}

void VLLogScenarioImpl::update()
{
    if (pNavigation_)
        pNavigation_->update();
    VLLogBurnManager::instance().update();
    // Race 0's score is not sent.
    for (std::int32_t number = 1; number < nRaces; ++number)
        raceScore(number).sendIfChanged();
    if (pFogOfWarMemento_)
        pFogOfWarMemento_->update();
}

// May be called without a navigation space: the release is skipped and deleting null does nothing.
void VLLogScenarioImpl::deleteNavigation()
{
    // The space deletes the avoidance areas' navigation areas at its end.
    if (pNavigation_)
        pAvoidanceAreaManager_->releaseNavigationAreas();
    delete pNavigation_;
    pNavigation_ = nullptr;
    // The handler was handed to the space in setUpNavigation, so the pointer is only dropped here,
    // not deleted.
    pNavRaceHandler_ = nullptr;
}

// The game data has to be stored first: the seeds, the level and the obstacle file's path are read
// from the stored copy. Gives false if no navigation space could be made.
bool VLLogScenarioImpl::finishLoading(const VLLogGameData& gameData)
{
    gameData_ = gameData;
    // The traps' and zones' random sources are not saved: they start again from the seed.
    VLLogTrap::seedRandom(gameData_.randomSeed());
    VLLogIStrategicZone::seedRandom(gameData_.randomSeed());
    return setUpNavigation();
}

// Replaces the navigation space and the fog grid. Both checks come before anything is deleted, so
// a call that fails leaves an earlier space in place.
bool VLLogScenarioImpl::setUpNavigation()
{
    const LevelInGame* pLevel = gameData_.level();
    const std::int32_t fogCells = VLPhysDataParser::instance().generalData().fogOfWarCellSize();
    // The fog's cell size is the level's longer side divided by the cell count less one, so a
    // count of 1 would divide by zero.
    if (!pLevel || fogCells < 2)
    {
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::RECOVERABLE);
        if (!pLevel)
            errors.stream() << "The battle has no level: no navigation space is made" << std::endl;
        else
            errors.stream() << "The general data's fog of war size is " << fogCells
                            << " cells: at least 2 are needed, no navigation space is made" << std::endl;
        return false;
    }
    // The fog handler was made on the old navigation space, so it goes before that space does.
    deleteFogOfWar();
    deleteNavigation();

    auto* pLayout = new VLLogLayoutInfo(*pLevel);
    auto* pRaces = new VLLogNavRaceHandler;
    pNavRaceHandler_ = pRaces;
    auto* pCallbacks = new VLLogNavCallbacks;
    NavRaceMask& present = pRaces->presentRaces();
    // Testing the bit first keeps count equal to the number of bits set, even if a race number
    // comes twice. Races 0, 1 and 2 give mask 7 and count 3.
    const auto addRace = [&present](std::uint32_t race) {
        const std::uint32_t bit = 1u << race;
        if ((present.mask & bit) == 0)
        {
            present.mask |= bit;
            ++present.count;
        }
    };
    // Race 0 is present even if no logical race has that number.
    addRace(0);
    // The number becomes a shift into the mask, so one above maxRace is left out.
    for (const VLLogRaceData* pRace : logicalRaces_)
        if (pRace->raceNumber() <= static_cast<std::uint32_t>(NavRaceMask::maxRace))
            addRace(pRace->raceNumber());
    pNavigation_ = new NavManager(pLayout, pRaces, navigationLeafSize, NetNetwork::instance().isSessionOpen());
    pNavigation_->setLogicCallbacks(pCallbacks);
    // Needs pNavigation_ set, and runs while the progress reporter is still current, since it
    // reports the grid's size.
    createFogOfWarHandler(*pLevel);

    // The reporter is set aside while the configuration and the obstacle file are read, so nothing
    // in there finds a current one. It is put back afterwards if there was one.
    BaseProgressReporter* pReporter = hasCurrentProgressReporter() ? &currentProgressReporter() : nullptr;
    clearCurrentProgressReporter();
    setLineOfSightIntervals();
    SysPathName navPath = gameData_.planetPath();
    navPath.setExtension("nav");
    NavObstacleFileReader().read(navPath, *pNavigation_);
    if (pReporter)
        setCurrentProgressReporter(pReporter);
    return true;
}

// Lays a grid of square cells over the level, one cell longer than the longer side and centred, so
// it overhangs the edges. With 101 cells on a level of 1000 by 500, a cell is 1000 / 100 = 10, the
// grid has 101 columns and 500 / 10 + 1 = 51 rows, and its origin is at (-5, -5).
void VLLogScenarioImpl::createFogOfWarHandler(const LevelInGame& level)
{
    const auto cells = static_cast<std::uint32_t>(VLPhysDataParser::instance().generalData().fogOfWarCellSize());
    const double xLength = level.xLength();
    const double yLength = level.yLength();
    const double longer = std::max(xLength, yLength);
    const double cellSize = longer / static_cast<double>(cells - 1);
    // Rounds up so the shorter side is covered too: a length of 499 with cells of 10 gives 50 + 1
    // = 51.
    const auto shorterCells = [cellSize](double length) {
        return static_cast<std::uint32_t>(std::ceil(length / cellSize)) + 1;
    };
    // A square level keeps the full count both ways.
    std::uint32_t columns = cells;
    std::uint32_t rows = cells;
    if (xLength > yLength)
        rows = shorterCells(yLength);
    else if (yLength > xLength)
        columns = shorterCells(xLength);
    const MexPoint2d origin((xLength - columns * cellSize) / 2.0, (yLength - rows * cellSize) / 2.0);

    std::ostringstream text;
    text << "Creating " << columns << "x" << rows << " FoW handler (cell size: " << cellSize << "m)\n";
    if (hasCurrentProgressReporter())
        currentProgressReporter().information(text.str().c_str(), 0);

    auto* pHandler = new NavFogOfWarHandler(*pNavigation_, origin, static_cast<float>(cellSize), columns, rows);
    // Hands over ownership; an earlier handler and its visual are deleted.
    setFogOfWarHandler(pHandler);
    // Stays 0 if the option leaves it untouched. The handler takes seconds, so 250 becomes 0.25.
    std::int32_t milliseconds = 0;
    VLLogOptions::instance().integerValue(VLLogOptions::MIN_FOW_UPDATE_INTERVAL, milliseconds);
    pHandler->setUpdateInterval(milliseconds * 0.001);
}

// Used at set-up and again after a data reload; the caller makes sure that there is a navigation
// space. The configuration file is read last, so any interval it sets replaces the general data's.
void VLLogScenarioImpl::setLineOfSightIntervals()
{
    const VLPhysGeneralData& general = VLPhysDataParser::instance().generalData();
    pNavigation_->setOffScreenLosInterval(general.offScreenLosInterval());
    pNavigation_->setOnScreenLosInterval(general.onScreenLosInterval());
    readNavigationConfig(SysPathName("data/navigation.dat"), *pNavigation_);
}

// The grid is brought up to date before the visual that draws its cells.
void VLLogScenarioImpl::finishFogOfWarSetUp()
{
    if (pFogOfWarHandler_ && pNavigation_)
        pFogOfWarHandler_->update(*pNavigation_);
    if (pFogOfWarMemento_)
        pFogOfWarMemento_->update();
}

// Adds the local race to the relations entry of each present race. For local race 3 the bit is 8:
// an entry with mask 2 and count 1 becomes mask 10 and count 2.
void VLLogScenarioImpl::revealMapToLocalRace()
{
    if (!pNavigation_)
        return;
    NavRaceRelations& relations = pNavigation_->raceRelations();
    const std::uint32_t bit = 1u << static_cast<std::uint32_t>(localRace());
    for (NavRaceIterator races(relations.presentRaces()); !races.finished(); races.next())
    {
        NavRaceMask entry = relations.entry(races.race());
        // An entry that has the bit already keeps its count, so a second call changes nothing.
        if ((entry.mask & bit) != 0)
            continue;
        entry.mask |= bit;
        ++entry.count;
        relations.setEntry(races.race(), entry);
    }
    if (pFogOfWarMemento_)
        pFogOfWarMemento_->setRevealAll(true);
}

// Applies to the actors addActor listed as artifacts. Those whose physical actor is of another
// class are passed over.
void VLLogScenarioImpl::setImmobileActorsMode(std::int32_t mode)
{
    if (mode == immobileDisplayMode_)
        return;
    immobileDisplayMode_ = mode;
    for (VLLogActor* pActor : immobileActors_)
    {
        auto* pPhysical = dynamic_cast<VLPhysImmobileActor*>(&pActor->physicalActor());
        if (!pPhysical)
            continue;
        pPhysical->setToplessMode(mode);
        // The topless model was made hidden, beside the actor's entity that the domains know.
        if (mode == 1 && pPhysical->hasToplessEntity())
            registerEntityDomains(pPhysical->toplessEntity());
    }
}

// Finds the domains under the entity's footprint as it stands in the world and records the entity
// with them, replacing earlier entries. The box's height is ignored: its corners are taken at a
// local height of 0.
void VLLogScenarioImpl::registerEntityDomains(W4dEntity& entity) const
{
    const MexAlignedBox3d& volume = entity.boundingVolume().box();
    const MexTransform3d& transform = entity.globalTransform();
    MexPoint3d low(volume.minCorner().x(), volume.minCorner().y(), 0.0f);
    MexPoint3d high(volume.maxCorner().x(), volume.maxCorner().y(), 0.0f);
    MexPoint3d lowHigh(low.x(), high.y(), 0.0f);
    MexPoint3d highLow(high.x(), low.y(), 0.0f);
    // All four corners are needed once the entity is turned. A box from (-1, -1) to (1, 1) turned
    // by 45 degrees has those two corners at x = 0, and low and high alone would give a footprint
    // without width.
    MexPoint3d corners[] = {low, high, lowHigh, highLow};
    float xMin = 0.0f, yMin = 0.0f, xMax = 0.0f, yMax = 0.0f;
    for (std::size_t i = 0; i < 4; ++i)
    {
        transform.transform(corners[i]);
        // The first corner sets all four limits, so the zeros they start from never count as a
        // position.
        if (i == 0 || corners[i].x() < xMin)
            xMin = corners[i].x();
        if (i == 0 || corners[i].y() < yMin)
            yMin = corners[i].y();
        if (i == 0 || corners[i].x() > xMax)
            xMax = corners[i].x();
        if (i == 0 || corners[i].y() > yMax)
            yMax = corners[i].y();
    }
    ctl_vector<W4dDomain*> domains;
    domainsUnderBox(MexAlignedBox2d(xMin, yMin, xMax, yMax), domains);
    W4dDomain* pContaining = nullptr;
    entity.findContainingDomain(&pContaining);
    // Old entries go first, or an entity that has moved would stay listed with domains it has
    // left.
    entity.clearIntersectingDomains();
    // A sample may have given no domain, and the containing domain already has the entity.
    for (W4dDomain* pDomain : domains)
        if (pDomain && pDomain != pContaining)
            entity.intersects(pDomain, true);
}

// Appends to out the domain at one sample point for each tile the box touches. Entries may be
// null, which the caller has to test. Without a level, or with a box that is inverted or wholly
// outside, out is left as it is.
void VLLogScenarioImpl::domainsUnderBox(const MexAlignedBox2d& box, ctl_vector<W4dDomain*>& out) const
{
    const LevelInGame* pLevel = gameData_.level();
    if (!pLevel)
        return;
    const double tile = pLevel->tileSize();
    // Ten columns of 64 reach 640, where the tile index would be 10, one past the last; the margin
    // keeps positions in column 9.
    const double xExtent = pLevel->columns() * tile - domainMargin;
    const double yExtent = pLevel->rows() * tile - domainMargin;
    double xLow = box.xMin(), yLow = box.yMin(), xHigh = box.xMax(), yHigh = box.yMax();
    if (xLow > xHigh || yLow > yHigh || xLow > xExtent || yLow > yExtent || xHigh < 0.0 || yHigh < 0.0)
        return;
    xLow = std::max(xLow, 0.0);
    yLow = std::max(yLow, 0.0);
    xHigh = std::min(xHigh, xExtent);
    yHigh = std::min(yHigh, yExtent);
    // Steps by whole tiles from just inside the low edge, so each tile is hit once at the same
    // offset. With tiles of 10, a span from 5 to 25 gives 2 - 0 + 1 = 3 samples at 5.0001, 15.0001
    // and 25.0001. A span from 0 to 10 ends at 9.9999 and gives one, so a box that stops on a
    // tile's border doesn't reach the next tile.
    const auto samples = [tile](double low, double high, ctl_vector<double>& at) {
        const double start = low + domainMargin;
        const double end = high - domainMargin;
        // A span narrower than two margins would turn inside out; its middle is sampled instead.
        if (start <= end)
        {
            const auto n = static_cast<std::int64_t>(std::floor(end / tile) - std::floor(start / tile)) + 1;
            for (std::int64_t i = 0; i < n; ++i)
                at.push_back(start + static_cast<double>(i) * tile);
        }
        else
            at.push_back((low + high) / 2.0);
    };
    ctl_vector<double> xs;
    ctl_vector<double> ys;
    samples(xLow, xHigh, xs);
    samples(yLow, yHigh, ys);
    for (const double y : ys)
        for (const double x : xs)
            out.push_back(pLevel->domainAt(static_cast<float>(x), static_cast<float>(y)));
}

// Takes ownership. The handler already held is left alone, as deleting it would leave a dangling
// pointer. With a new one the old visual goes too, and bindFogOfWarToLocalRace has to make
// another.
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

// Does nothing until both the local race and the handler are there, so it can be called after
// either is set.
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
        // setFrozen may have been called before there was a visual; the remembered state is
        // applied now.
        pFogOfWarMemento_->setFrozen(frozen_);
    }
}

void VLLogScenarioImpl::setFrozen(bool frozen)
{
    frozen_ = frozen;
    if (pFogOfWarMemento_)
    {
        // The handler needs no test: a visual is made only from a handler, and deleteFogOfWar
        // removes both together.
        pFogOfWarHandler_->clearRevealedCircles(static_cast<std::uint32_t>(localRace_));
        pFogOfWarMemento_->setFrozen(frozen);
    }
}

// The actor's race must exist and its id must already be given, as the id is its index in the
// table. Observers are told last, so they can look the actor up by id or through its race.
void VLLogScenarioImpl::addActor(VLLogActor* pActor)
{
    actorsById_.set(pActor->clientData(), pActor);
    allActors_.push_back(pActor);
    race(pActor->race()).addActor(pActor);
    // From here the actor's end is reported to beNotified.
    pActor->attach(this);
    VLPhysEntityIdRegistry::instance().assignActorId(pActor->physicalActor());
    if (pActor->actorType() == VLLogActor::ARTIFACT)
        immobileActors_.push_back(pActor);
    for (VLLogScenarioActorObserver* pObserver : actorObservers_)
        pObserver->actorAdded(pActor);
}

// For an actor that lives on. Detaching first keeps its later end from being handled again, and an
// actor that isn't listed returns early, so observers don't hear of it twice.
void VLLogScenarioImpl::removeActor(VLLogActor* pActor)
{
    const auto listed = std::find(allActors_.begin(), allActors_.end(), pActor);
    if (listed == allActors_.end())
        return;
    pActor->detach(this);
    unregister(pActor, listed);
}

// Shared by removeActor and beNotified. The iterator must come from the list as it is now, with
// nothing added or removed since the search. The id is not released here; freeActorId does that.
void VLLogScenarioImpl::unregister(VLLogActor* pActor, ctl_pvector<VLLogActor>::iterator listed)
{
    // The slot is emptied only if it still holds this actor, so another one registered under the
    // same id stays reachable.
    if (actorsById_[pActor->clientData()] == pActor)
        actorsById_.clear(pActor->clientData());
    if (listed != allActors_.end())
    {
        allActors_.erase(listed);
        // Races may have been deleted before the actor.
        if (!races_.empty())
            race(pActor->race()).removeActor(pActor);
    }
    if (pActor->actorType() == VLLogActor::ARTIFACT)
        eraseFirst(immobileActors_, pActor);
    for (VLLogScenarioActorObserver* pObserver : actorObservers_)
        pObserver->actorRemoved(pActor);
}

// Event 0 takes the actor off the lists; others are ignored. The actor's id, race and type are
// still read, so the event has to come while its VLLogActor part is alive.
bool VLLogScenarioImpl::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    // Only actors are observed.
    auto* pActor = static_cast<VLLogActor*>(static_cast<SimActor*>(pSubject));
    unregister(pActor, std::find(allActors_.begin(), allActors_.end(), pActor));
    return false;
}

// Without a navigation space there is nothing to renew: setUpNavigation reads the intervals
// itself. The fog grid keeps the cell size it was made with.
void VLLogScenarioImpl::dataReloaded()
{
    if (pNavigation_)
        setLineOfSightIntervals();
}

// Outside a session ids come from the whole range. In a session, mobile actors and gooey blobs of
// races 1 to 8 draw from their race's band, and the others from 2900 up. For race 2, low is 600 -
// 299 = 301 and end is 601, so it gets 301 to 600. Gives 0, with a warning, when the range is used
// up.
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

// Objects draw from the same generator as actors, so the two don't share an id in use. The bands
// play no part here, even in a session.
std::uint32_t VLLogScenarioImpl::allocateObjectId(VLLogHandHeldObject*)
{
    const std::uint32_t id = idGenerator_.nextId();
    if (id == 0)
        warnFullBand(1, actorIdBound);
    return id;
}

// For an id chosen elsewhere: marking it keeps the generator from giving it out again.
void VLLogScenarioImpl::reserveActorId(std::uint32_t id)
{
    idGenerator_.markUsed(id);
}

// Taking an actor off the lists doesn't do this; its id counts as used until this call.
void VLLogScenarioImpl::freeActorId(std::uint32_t id)
{
    idGenerator_.freeId(id);
}

bool VLLogScenarioImpl::isIdInUse(std::uint32_t id) const
{
    return idGenerator_.isUsed(id);
}

// Has to agree with the bands in allocateActorId, though the upper limit is inclusive here: race 1
// has 1 to 300 and race 8 has 2101 to 2400.
bool VLLogScenarioImpl::isInRaceBand(std::uint32_t id, std::int32_t race)
{
    if (race < 1 || race > 8)
        return false;
    const auto number = static_cast<std::uint32_t>(race);
    return id >= raceBandSize * number - (raceBandSize - 1) && id <= raceBandSize * number;
}

bool VLLogScenarioImpl::hasActor(std::uint32_t id) const
{
    // The bound is tested first, as the table has no slot for a larger id.
    return id < actorIdBound && actorsById_[id] != nullptr;
}

// Doesn't test the id: callers ask hasActor first, or an empty slot is dereferenced.
VLLogActor& VLLogScenarioImpl::actor(std::uint32_t id) const
{
    return *static_cast<VLLogActor*>(actorsById_[id]);
}

// Gives the first match in the order of the race's list. If there is none, id is set to 0, which
// no allocated actor has.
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

// This is the race's own list, not a copy, so it changes as actors come and go. A loop that
// removes actors needs a copy.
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

// The observer is not owned and must be removed before it ends. Notifications loop over this list
// directly, so observers must not be added or removed from within one.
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

// Only records the number; the fog of war follows with bindFogOfWarToLocalRace.
void VLLogScenarioImpl::setLocalRace(std::int32_t number)
{
    localRace_ = number;
    localRaceSet_ = true;
}

// The name for no race counts as known although it needs no logical race, so callers that need a
// real race must rule it out themselves.
bool VLLogScenarioImpl::raceIsKnown(std::string_view name) const
{
    if (name == noRace)
        return true;
    return std::any_of(logicalRaces_.begin(), logicalRaces_.end(),
                       [name](const VLLogRaceData* pRace) { return std::string_view(pRace->name()) == name; });
}

// 0 also stands for a name that isn't listed; raceIsKnown tells the cases apart.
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

// A number without a logical race gets the first one's name, so callers test raceHasName before.
// At least one logical race must be there.
const string& VLLogScenarioImpl::raceName(std::int32_t number) const
{
    for (const VLLogRaceData* pRace : logicalRaces_)
        if (static_cast<std::int32_t>(pRace->raceNumber()) == number)
            return pRace->name();
    return logicalRaces_.front()->name();
}

// Takes ownership of the listed races. Those held now are deleted only if the new list lacks them,
// so a list that keeps some of them can be passed in.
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

// Sets one direction, a towards b, and passes it on to the score sheet and the navigation's race
// relations. The sheet works by name, so it is skipped if either race has none.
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
    // Other names are ignored: raceByName would turn them into 0 and race 0 would get the value.
    if (raceIsKnown(name) && name != noRace)
        race(raceByName(name)).setAchievement(value);
}

bool VLLogScenarioImpl::raceAchieved(std::int32_t number) const
{
    return race(number).achievement() == 1;
}

// Race 0 is not among them although createRaces makes it AI. The controller is asked for only
// after the test that there is one.
ctl_vector<std::int32_t> VLLogScenarioImpl::aiRaces() const
{
    ctl_vector<std::int32_t> numbers;
    for (std::int32_t number = 1; number < nRaces; ++number)
        if (raceHasController(number) && raceController(number).raceType() == VLLogRaceType::AI)
            numbers.push_back(number);
    return numbers;
}

// A character's own data comes before its class's, which serves when the cast is absent or lacks
// the label.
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

// Unlike statisticsSource it doesn't fall back on the class: without a character the result is
// null.
VLLogCharacterData* VLLogScenarioImpl::findCharacterData(std::int32_t number, const string& className) const
{
    const VLLogCharacterLabel label(logicalName(number), className);
    if (pCastOfCharacters_ && pCastOfCharacters_->contains(label))
        return &pCastOfCharacters_->find(label);
    return nullptr;
}

// Takes ownership and deletes the old manager, unless it is the same one. The new one must not be
// null, as teardown uses it untested.
void VLLogScenarioImpl::setStrategicZonesManager(VLLogIStrategicZonesManager* pManager)
{
    if (pManager == pZonesManager_)
        return;
    delete pZonesManager_;
    pZonesManager_ = pManager;
}

// The same rules hold as for the zones manager: owned from here on, and never null.
void VLLogScenarioImpl::setAvoidanceAreaManager(VLLogAvoidanceAreaManagerI* pManager)
{
    if (pManager == pAvoidanceAreaManager_)
        return;
    delete pAvoidanceAreaManager_;
    pAvoidanceAreaManager_ = pManager;
}

// Writes the number of races, then each index with its count of actors, such as "[0] 12 [1] 30".
std::ostream& operator<<(std::ostream& out, const VLLogScenarioImpl& impl)
{
    out << "Races: " << impl.races_.size() << "\n";
    for (std::size_t i = 0; i < impl.races_.size(); ++i)
        out << "[" << i << "] " << impl.races_[i]->allActors().size() << " ";
    return out << "\n";
}
