#pragma once
// VLLogScenario: the world of the running game, through which the logic and the screens reach the
// races, the actors by world id, the dispositions, the world objects store and the managers. Every
// operation forwards to the registry, VLLogScenarioImpl (scenarioimpl.hpp), which says what they
// do; the registry is made before the facade and outlives it. Main thread only.

#include "game/logic/scenario/enumerations.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "game/data/race.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

class MexPoint3d;
class NavFogOfWarHandler;
class NavManager;
class VLLogActor;
class VLLogAvoidanceAreaManagerI;
class VLLogCastOfCharacters;
class VLLogCharacterData;
class VLLogController;
class VLLogEntryExitPortal;
class VLLogFogOfWarVisual;
class VLLogGameData;
class VLLogHandHeldObject;
class VLLogIRace;
class VLLogIStrategicZonesManager;
class VLLogNavRaceHandler;
class VLLogPlaceOfPower;
class VLLogPortmanteau;
class VLLogProcess;
class VLLogRaceData;
class VLLogScenarioActorObserver;
class VLLogScenarioImpl;
class VLLogScore;
class VLLogScoreSheet;
class VLLogSquad;
class VLLogTrap;
class VLLogWorldObjectsStore;
class SysPathName;

class VLLogScenario
{
public:
    static VLLogScenario& instance();
    VLLogScenario(const VLLogScenario&) = delete;
    VLLogScenario& operator=(const VLLogScenario&) = delete;

    // Builds the battle's world from the game data's scenario file; false when a block failed
    // (the world then has no navigation space and no fog-of-war grid).
    bool load(const VLLogGameData& gameData);
    bool finishLoading(const VLLogGameData& gameData);
    void teardown();
    void update();

    void addActor(VLLogActor* pActor);
    void removeActor(VLLogActor* pActor);
    std::uint32_t allocateActorId(VLLogActor* pActor, bool isMobile);
    std::uint32_t allocateObjectId(VLLogHandHeldObject* pObject);
    void reserveActorId(std::uint32_t id);
    void freeActorId(std::uint32_t id);
    std::uint32_t actorIdLimit() const;
    bool hasActor(std::uint32_t id) const;
    VLLogActor& actor(std::uint32_t id) const;
    bool findActorIdByName(std::string_view className, std::int32_t race, std::uint32_t& id) const;
    const ctl_pvector<VLLogActor>& allActors() const;
    const ctl_vector<VLLogActor*>& raceActors(std::int32_t race) const;
    const ctl_pvector<VLLogActor>& raceMobileActors(std::int32_t race) const;
    const ctl_pvector<VLLogActor>& raceImmobileActors(std::int32_t race) const;
    // The immobile actors' display mode: 0 their tops shown, 1 removed.
    std::int32_t immobileActorsMode() const;
    void setImmobileActorsMode(std::int32_t mode);
    void addActorObserver(VLLogScenarioActorObserver* pObserver);
    void removeActorObserver(VLLogScenarioActorObserver* pObserver);
    void notifyActorLeftViaPortal(VLLogEntryExitPortal* pPortal, VLLogActor* pActor, double seconds);

    VLLogIRace& race(std::int32_t number) const;
    VLLogProcess& raceProcess(std::int32_t number) const;
    VLLogProcess& neutralProcess() const;
    VLLogScore& raceScore(std::int32_t number) const;
    VLLogSquad& raceGroup(std::int32_t number, std::uint32_t i) const;
    bool raceHasController(std::int32_t number) const;
    VLLogController& raceController(std::int32_t number) const;
    std::int32_t localRace() const;
    bool hasLocalRace() const;
    bool localRaceHasController() const;
    VLLogController& localController() const;
    void setLocalRace(std::int32_t number);
    bool raceIsKnown(std::string_view name) const;
    std::int32_t raceByName(std::string_view name) const;
    bool raceHasName(std::int32_t number) const;
    const string& raceName(std::int32_t number) const;
    void setRaceNames(const ctl_pvector<VLLogRaceData>& races);
    Disposition disposition(std::int32_t a, std::int32_t b) const;
    void setDisposition(std::int32_t a, std::int32_t b, Disposition disposition);
    void setMutualDisposition(std::int32_t a, std::int32_t b, Disposition disposition);
    void setRaceAchievement(std::string_view name, std::int32_t value);

    VLLogGameData& gameData() const;
    bool hasLevel() const;
    VLLogWorldObjectsStore& worldObjectsStore() const;
    VLLogIStrategicZonesManager& strategicZonesManager() const;
    void setStrategicZonesManager(VLLogIStrategicZonesManager* pManager);
    VLLogAvoidanceAreaManagerI& avoidanceAreaManager() const;
    void setAvoidanceAreaManager(VLLogAvoidanceAreaManagerI* pManager);
    // The first trap read from the scenario with the name; null when none.
    VLLogTrap* trapByName(std::string_view name) const;
    // The battle's entry/exit portals, found by name.
    const ctl_pvector<VLLogEntryExitPortal>& entryExitPortals() const;
    bool hasEntryExitPortal(std::string_view name) const;
    VLLogEntryExitPortal& entryExitPortal(std::string_view name) const;
    // The places of power, world ids 7000 and up in list order.
    std::size_t placesOfPower() const;
    // Null when the id names no place.
    VLLogPlaceOfPower* placeOfPowerById(std::uint32_t id) const;
    VLLogCastOfCharacters* castOfCharacters() const;
    // The race whose scanner colours race i's actors show, where the scenario overrides i's.
    bool hasScannerOverride(std::int32_t race) const;
    std::int32_t scannerDisplayRace(std::int32_t race) const;
    // The model-set files the scenario loaded for its models, in order.
    const ctl_vector<SysPathName>& modelSetFiles() const;
    // Loads the model-set file of the path into the model repository and lists the path.
    void loadPersistedModels(const SysPathName& path);
    // A free start position for an actor of the class in the race (scenarioimpl.hpp says how).
    MexPoint3d findPlacement(std::int32_t race, const string& className) const;
    // Makes the race's wizard (again) in a quick battle or multiplayer game.
    void createRaceWizard(std::int32_t race);
    // Deletes every gooey blob of races 1 to 8; their masses let go of them.
    void destroyGooeyBlobs();
    // The cast's character of the label (the race's name, the class), made when missing; the
    // cast must be set.
    VLLogCharacterData& characterData(std::int32_t race, const string& className);
    VLLogCharacterData& characterData(const string& raceName, const string& className);
    VLLogCharacterData& characterDataWithPortmanteau(std::int32_t race, const string& className,
                                                    const string& portmanteauName);
    VLLogCharacterData& characterDataWithPortmanteau(const string& raceName, const string& className,
                                                    const string& portmanteauName);
    // The starting spell book of a quick battle's character, handed to the caller.
    static std::unique_ptr<VLLogPortmanteau> createStartingPortmanteau(const string& className,
                                                                       const VLLogGameData& gameData,
                                                                       bool ingredientsIntoTalismans,
                                                                       const VLLogCharacterData& character);
    // A skirmish character with configurable statistics spends its pot: one record per statistic
    // (maximum hit points, maximum mana, control limit, talismans) with the four configuration
    // percentage splits of its wizard class and the pot's points now, applied from the smallest
    // percentage up; then, while the pot is positive, one step per record in that order until a
    // whole round buys nothing. Needs no registry.
    static void applyStartingUpgrades(VLLogCharacterData& character);
    void setCastOfCharacters(VLLogCastOfCharacters* pCast);
    VLLogScoreSheet* scoreSheet() const;
    void setScoreSheet(VLLogScoreSheet* pSheet);
    bool hasNavigation() const;
    NavManager& navigation() const;
    VLLogNavRaceHandler* navRaceHandler() const;
    NavFogOfWarHandler* fogOfWarHandler() const;
    void revealMapToLocalRace();
    bool fogOfWarEnabled() const;
    VLLogFogOfWarVisual& fogOfWarMemento();
    const VLLogFogOfWarVisual& fogOfWarMemento() const;
    bool isFrozen() const;
    void setFrozen(bool frozen);
    // While the race's conversation plays its wizard (when its controller has one) holds still:
    // on cancels its orders and gives it the conversation activity, off clears that activity.
    void setWizardInConversation(std::int32_t race, bool on);

    // "VLLogScenario " and the registry's dump.
    friend std::ostream& operator<<(std::ostream& out, const VLLogScenario& scenario);

private:
    VLLogScenario();
    ~VLLogScenario() = default;

    VLLogScenarioImpl* pImpl_;
};
