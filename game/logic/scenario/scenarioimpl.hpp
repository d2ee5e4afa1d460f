#pragma once
// VLLogScenarioImpl: the registry of the running world, behind the VLLogScenario facade. It holds
// the game data of the battle, the logical races (the only place race names live), the nine races
// (from createRaces to teardown), every registered actor by world id and in registration order,
// the immobile ones apart, the actor observers, the world objects store, the zones and avoidance
// area managers, the fog of war's grid and visual, and the score sheet and cast the screens lend it.
//
// World ids are below 4,900 and never 0. In a network session a mobile actor, or any
// "gooey_blob", of race r (1 to 8) takes the next free id of 300 r - 299 .. 300 r, every other
// actor (a mobile one of race 0 included) one of 2,900 .. 4,899; outside a session, and for
// hand-held objects always, the next free id of 1 .. 4,899. The generator's one cursor is shared
// by every request. A full band gives 0 with a user warning.
//
// The registry observes every registered actor: one deleted without removeActor leaves every list
// and the observers hear actorRemoved. Observers are told in the order they were added. Race
// numbers, squad indexes and ids passed to race, raceGroup and actor are not checked: callers pass
// races 0 to 8 and check ids with hasActor. Main thread only.

#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/enumerations.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "game/data/dataparser.hpp"
#include "utility/boundedidgenerator.hpp"
#include "utility/boundedidvoidpmap.hpp"
#include "world/observer.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class LevelInGame;
class MexAlignedBox2d;
class NavFogOfWarHandler;
class NavManager;
class VLLogNavRaceHandler;
class W4dDomain;
class W4dEntity;
class VLLogActor;
class VLLogAvoidanceAreaManagerI;
class VLLogCastOfCharacters;
class VLLogCharacterData;
class VLLogController;
class VLLogEntryExitPortal;
class VLLogFogOfWarVisual;
class VLLogHandHeldObject;
class VLLogIRace;
class VLLogIStrategicZonesManager;
class VLLogProcess;
class VLLogRaceData;
class VLLogScore;
class VLLogScoreSheet;
class VLLogSquad;
class VLLogWorldObjectsStore;
class VLPhysStatisticsSource;

// Told of every actor that joins or leaves the world, and of actors leaving through a portal.
class VLLogScenarioActorObserver
{
public:
    virtual ~VLLogScenarioActorObserver() = default;
    virtual void actorAdded(VLLogActor* pActor) = 0;
    virtual void actorRemoved(VLLogActor* pActor) = 0;
    virtual void actorLeftViaPortal(VLLogEntryExitPortal* pPortal, VLLogActor* pActor, double seconds) = 0;
};

class VLLogScenarioImpl : public W4dObserver, public VLPhysDataObserver
{
public:
    static constexpr std::uint32_t actorIdBound = 4900;

    static VLLogScenarioImpl& instance();
    ~VLLogScenarioImpl() override;
    VLLogScenarioImpl(const VLLogScenarioImpl&) = delete;
    VLLogScenarioImpl& operator=(const VLLogScenarioImpl&) = delete;

    // The first step of a battle's load: the nine races, race 0 typed AI.
    void createRaces();
    bool hasRaces() const { return !races_.empty(); }
    // Empties the world at the end of a battle: the scores go to the score sheet under the race
    // names, the cameras are removed, the simulation manager deletes every process with its actors
    // and clears its events, and the races, logical races, local race, zones and avoidance areas
    // are forgotten.
    void teardown();
    // The per-frame step: the navigation space's step (which runs the simulation events due), the
    // network step of the scores of races 1 to 8, then the fog-of-war visual's update when fog of
    // war is on.
    void update();

    // A battle restored from a saved game: the game data are copied and the navigation space and
    // fog-of-war grid built on its level; false, with nothing built, when they cannot be.
    bool finishLoading(const VLLogGameData& gameData);
    // Builds the battle's navigation space on the game data's level: the layout info, the race
    // relations (race 0 and every logical race present), the space (leaf size 10, networked while
    // a session is open), the callbacks, the fog-of-war grid, the line-of-sight intervals and
    // "data/navigation.dat", then the level's ".nav" file; no progress reporter is current while
    // the two files are read. False, with no space left, when the general data's fog-of-war size
    // is below 2 cells (a recoverable user error) or there is no level.
    bool setUpNavigation();
    // The fog-of-war grid centred on the level: n cells (the general data's size) along the longer
    // side, ceil (shorter / s) + 1 along the other, s = longer / (n - 1); refilled every game
    // option 12 milliseconds. The caller checks n >= 2.
    void createFogOfWarHandler(const LevelInGame& level);
    // The general data's two line-of-sight intervals, then "data/navigation.dat".
    void setLineOfSightIntervals();
    // After a read: the grid is refilled once and the visual, when made, updated once.
    void finishFogOfWarSetUp();
    // Every present race shares its sight with the local race; the visual shows everything.
    void revealMapToLocalRace();
    // The entity intersects every domain its footprint covers, other than the one containing it.
    void registerEntityDomains(W4dEntity& entity) const;
    // An immobile actor's entity: it intersects the domains its footprint covers.
    void addImmobileObstacle(W4dEntity& entity) const { registerEntityDomains(entity); }
    // The level's domains under the box, in rows of samples a tile apart; nothing for a box off the
    // level or inside out.
    void domainsUnderBox(const MexAlignedBox2d& box, ctl_vector<W4dDomain*>& out) const;
    // Null without a navigation space.
    VLLogNavRaceHandler* navRaceHandler() const { return pNavRaceHandler_; }

    void addActor(VLLogActor* pActor);
    void removeActor(VLLogActor* pActor);
    std::uint32_t allocateActorId(VLLogActor* pActor, bool isMobile);
    std::uint32_t allocateObjectId(VLLogHandHeldObject* pObject);
    void reserveActorId(std::uint32_t id);
    void freeActorId(std::uint32_t id);
    // Whether an actor or a hand-held object holds the id (or it is reserved).
    bool isIdInUse(std::uint32_t id) const;
    // Whether the id lies in the band of a network game's mobile actors of the race (1 to 8).
    static bool isInRaceBand(std::uint32_t id, std::int32_t race);
    static constexpr std::uint32_t actorIdLimit() { return actorIdBound; }
    bool hasActor(std::uint32_t id) const;
    VLLogActor& actor(std::uint32_t id) const;
    // The first actor of the race whose class (the game data's) has the name; false and id 0 when
    // none has.
    bool findActorIdByName(std::string_view className, std::int32_t race, std::uint32_t& id) const;
    const ctl_pvector<VLLogActor>& allActors() const { return allActors_; }
    const ctl_pvector<VLLogActor>& immobileActors() const { return immobileActors_; }
    const ctl_vector<VLLogActor*>& raceActors(std::int32_t race) const;
    const ctl_pvector<VLLogActor>& raceMobileActors(std::int32_t race) const;
    const ctl_pvector<VLLogActor>& raceImmobileActors(std::int32_t race) const;
    void addActorObserver(VLLogScenarioActorObserver* pObserver);
    void removeActorObserver(VLLogScenarioActorObserver* pObserver);
    void notifyActorLeftViaPortal(VLLogEntryExitPortal* pPortal, VLLogActor* pActor, double seconds);

    VLLogIRace& race(std::int32_t number) const { return *races_[static_cast<std::size_t>(number)]; }
    VLLogProcess& raceProcess(std::int32_t number) const;
    VLLogProcess& neutralProcess() const { return raceProcess(0); }
    VLLogScore& raceScore(std::int32_t number) const;
    VLLogSquad& raceGroup(std::int32_t number, std::uint32_t i) const;
    bool raceHasController(std::int32_t number) const;
    VLLogController& raceController(std::int32_t number) const;

    // 0, and hasLocalRace false, until a reader sets it.
    std::int32_t localRace() const { return localRaceSet_ ? localRace_ : 0; }
    bool hasLocalRace() const { return localRaceSet_; }
    bool localRaceHasController() const;
    VLLogController& localController() const { return raceController(localRace_); }
    void setLocalRace(std::int32_t number);

    // "no_race" is always known.
    bool raceIsKnown(std::string_view name) const;
    // 0 for an unknown name.
    std::int32_t raceByName(std::string_view name) const;
    // AI for an unknown name.
    VLLogRaceType raceTypeByName(std::string_view name) const;
    bool raceHasName(std::int32_t number) const;
    // The caller checks raceHasName.
    const string& raceName(std::int32_t number) const;
    // Takes the records (owned from then on) in place of those held.
    void setRaceNames(const ctl_pvector<VLLogRaceData>& races);
    const ctl_pvector<VLLogRaceData>& logicalRaces() const { return logicalRaces_; }

    Disposition disposition(std::int32_t a, std::int32_t b) const;
    // One direction; the score sheet records it between the races' names, and a, b stays friendly
    // in the navigation space's relations for ALLY and PARTY_MEMBER only.
    void setDisposition(std::int32_t a, std::int32_t b, Disposition disposition);
    void setMutualDisposition(std::int32_t a, std::int32_t b, Disposition disposition);
    // Unknown names are ignored.
    void setRaceAchievement(std::string_view name, std::int32_t value);
    bool raceAchieved(std::int32_t number) const;
    // Races 1 to 8, in order, whose controller is of type AI.
    ctl_vector<std::int32_t> aiRaces() const;

    // Where a new actor takes its statistics: the cast's character of the label when the cast has
    // one, else the class's statistics; null for a class the data lack. The race form uses the
    // race's logical name, the empty name for race 0 or an unnamed race.
    const VLPhysStatisticsSource* statisticsSource(const string& name, const string& className) const;
    const VLPhysStatisticsSource* statisticsSource(std::int32_t race, const string& className) const;
    // The cast's character of the race's name and the class; null when the cast has none.
    VLLogCharacterData* characterData(std::int32_t race, const string& className) const;

    VLLogGameData& gameData() { return gameData_; }
    const VLLogGameData& gameData() const { return gameData_; }
    bool hasLevel() const { return gameData_.hasLevel(); }
    bool hasNavigation() const { return pNavigation_ != nullptr; }
    NavManager& navigation() const { return *pNavigation_; }

    VLLogWorldObjectsStore& worldObjectsStore() const { return *pWorldObjectsStore_; }
    VLLogIStrategicZonesManager& strategicZonesManager() const { return *pZonesManager_; }
    // Deletes the manager held.
    void setStrategicZonesManager(VLLogIStrategicZonesManager* pManager);
    VLLogAvoidanceAreaManagerI& avoidanceAreaManager() const { return *pAvoidanceAreaManager_; }
    void setAvoidanceAreaManager(VLLogAvoidanceAreaManagerI* pManager);

    // Lent by the screens before a load; null after teardown.
    VLLogCastOfCharacters* castOfCharacters() const { return pCastOfCharacters_; }
    void setCastOfCharacters(VLLogCastOfCharacters* pCast) { pCastOfCharacters_ = pCast; }
    VLLogScoreSheet* scoreSheet() const { return pScoreSheet_; }
    void setScoreSheet(VLLogScoreSheet* pSheet) { pScoreSheet_ = pSheet; }

    // The fog of war: the grid made on the navigation space, taken and owned from then on (null
    // between battles), and the local race's visual, whose existence means fog of war is on.
    // Teardown deletes the visual, then the grid.
    NavFogOfWarHandler* fogOfWarHandler() const { return pFogOfWarHandler_; }
    void setFogOfWarHandler(NavFogOfWarHandler* pHandler);
    // With a local race and a grid: the grid tracks the local race, and the visual is made for it
    // once, taking the registry's frozen state.
    void bindFogOfWarToLocalRace();
    bool fogOfWarEnabled() const { return pFogOfWarMemento_ != nullptr; }
    // Fog of war must be on.
    VLLogFogOfWarVisual& fogOfWarMemento() const { return *pFogOfWarMemento_; }

    bool isFrozen() const { return frozen_; }
    // With fog of war on, the local race's revealed circles go and the visual takes the state.
    void setFrozen(bool frozen);

    // Event 0 unregisters the actor going away and detaches; anything else stays attached.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    // Observed from construction (so the data outlive the registry); nothing to fetch again until
    // the navigation space exists.
    void dataReloaded() override;

    // "Races: n", then "[i] " and the actor count of each race.
    friend std::ostream& operator<<(std::ostream& out, const VLLogScenarioImpl& impl);

private:
    VLLogScenarioImpl();
    // Everything of removeActor but the detaching; the race steps only for a listed actor.
    void unregister(VLLogActor* pActor, ctl_pvector<VLLogActor>::iterator listed);
    void deleteRaces();
    void deleteFogOfWar();
    void deleteNavigation();

    VLLogGameData gameData_;
    // Owned.
    ctl_pvector<VLLogRaceData> logicalRaces_;
    ctl_pvector<VLLogScenarioActorObserver> actorObservers_;
    ctl_pvector<VLLogActor> allActors_;
    ctl_pvector<VLLogActor> immobileActors_;
    UtlBoundedIdGenerator idGenerator_;
    UtlBoundedIdVoidPMap actorsById_;
    // Owned; null between battles.
    NavManager* pNavigation_ = nullptr;
    // The space's race relations (owned by the space); null without one.
    VLLogNavRaceHandler* pNavRaceHandler_ = nullptr;
    // Owned; null between battles.
    NavFogOfWarHandler* pFogOfWarHandler_ = nullptr;
    // Owned; nine from createRaces to teardown.
    ctl_pvector<VLLogIRace> races_;
    bool localRaceSet_ = false;
    std::int32_t localRace_ = 0;
    bool racesRead_ = false;
    // Owned, kept across battles.
    VLLogWorldObjectsStore* pWorldObjectsStore_ = nullptr;
    VLLogIStrategicZonesManager* pZonesManager_ = nullptr;
    VLLogCastOfCharacters* pCastOfCharacters_ = nullptr;
    VLLogScoreSheet* pScoreSheet_ = nullptr;
    // Owned; null until fog of war is bound to the local race.
    VLLogFogOfWarVisual* pFogOfWarMemento_ = nullptr;
    bool frozen_ = false;
    VLLogAvoidanceAreaManagerI* pAvoidanceAreaManager_ = nullptr;
};
