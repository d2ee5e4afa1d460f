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
#include "containers/vector.hpp"
#include "game/data/dataparser.hpp"
#include "system/pathname.hpp"
#include "utility/boundedidgenerator.hpp"
#include "utility/boundedidvoidpmap.hpp"
#include "world/observer.hpp"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

class LevelInGame;
class MexAlignedBox2d;
class MexBasicRandom;
class MexPoint3d;
class MexTransform3d;
class UtlLineTokeniser;
class NavFogOfWarHandler;
class NavManager;
class VLLogNavRaceHandler;
class W4dDomain;
class W4dEntity;
class VLLogActor;
class VLLogAvoidanceAreaManagerI;
class VLLogCastOfCharacters;
class VLLogCharacterData;
class VLLogCharacterLabel;
class VLLogPortmanteau;
class VLLogTalismanBank;
class VLPhysIngredientData;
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
class VLLogPlaceOfPower;
class VLLogTrap;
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

    // Reading the scenario file (scenarioreader.cpp). The whole load: the clock resumed and
    // synchronised, the nine races, the game data copied, the navigation space and fog of war,
    // the file read by the reader of the game type, the sound catalogues on success, the fog of
    // war bound to the local race and finished on success; on failure the actors made so far, the
    // fog-of-war grid and the navigation space are deleted. A current progress reporter follows
    // the load from 0 to 1.
    bool load(const VLLogGameData& gameData);
    // The top-level loops: true when no block failed. Each reads lines to the end or the first
    // failure; a keyword the game type does not take is skipped with a user warning naming the
    // file and line (its block's lines are then read as top-level lines). After the loop (a
    // failure too) the instances are brought to life and the game type's last steps run.
    bool readSinglePlayer(UtlLineTokeniser& tokeniser);
    bool readSkirmish(UtlLineTokeniser& tokeniser);
    bool readMultiplayer(UtlLineTokeniser& tokeniser);
    // A top-level block or line reader: entered on its keyword line, it leaves the tokeniser on
    // the last line it read (its block's "}") and answers true when it FAILED. A body line before
    // the block's "{", a "}" before it, or the end of the file inside a block are failures.
    using BlockReader = bool (VLLogScenarioImpl::*)(UtlLineTokeniser& tokeniser);
    bool readRacesBlock(UtlLineTokeniser& tokeniser);
    bool readDispositionsBlock(UtlLineTokeniser& tokeniser);
    bool readRaceBlock(UtlLineTokeniser& tokeniser);
    bool readNetworkRaceBlock(UtlLineTokeniser& tokeniser);
    bool readScannerOverridesBlock(UtlLineTokeniser& tokeniser);
    // Line readers of a race block for the race, true when the line FAILED.
    bool readCamera(UtlLineTokeniser& tokeniser);
    bool readActor(UtlLineTokeniser& tokeniser, std::int32_t race);
    bool readActorEx(UtlLineTokeniser& tokeniser, std::int32_t race);
    bool readIncomingActor(UtlLineTokeniser& tokeniser, std::int32_t race);
    bool readAIProfile(UtlLineTokeniser& tokeniser, std::int32_t race);
    bool readAmblePoint(UtlLineTokeniser& tokeniser, std::int32_t race);
    // Appends the logical race and marks it present in the navigation space's race relations.
    void addLogicalRace(VLLogRaceType type, std::uint32_t number, const string& name);
    // One starting actor of the race by its class's actor type: a wizard from the cast's
    // character, a creature or artifact (not when given a portmanteau) with the race's statistics
    // source's hit points; it plays "Stand" and takes the prevent-death flag. Null when nothing
    // was made here.
    VLLogActor* createActorAtStart(std::int32_t race, const string& className, const MexTransform3d& start,
                                   const string& spellTactics, bool hasSpellTactics, const string& portmanteau,
                                   bool hasPortmanteau, bool preventDeath);
    // The scanner map shows race i's actors as race scannerOverride (i)'s; empty (and i shown as
    // i) until a scanner overrides block is read.
    std::int32_t scannerOverride(std::int32_t race) const;
    // The immobile actors' display mode: 0 their tops shown, 1 removed. Set to 0 by every load.
    std::int32_t immobileActorsMode() const { return immobileDisplayMode_; }
    // Nothing when the mode is the current one; else every immobile actor's physical actor takes
    // it, and with mode 1 the topless models shown intersect the domains their footprints cover.
    void setImmobileActorsMode(std::int32_t mode);
    // A skirmish or multiplayer race's wizard at a free start position, with the character of
    // the quick-battle settings (startplacement.cpp).
    void createQuickBattleWizard(std::int32_t race, VLLogRaceType type);
    // The start position for an actor of the class: a free position in the level's middle 70 %
    // (each way) with no actor of race 0 or a race the race is not hostile to within 35 m, tried
    // 150 times with the placement generator (seeded once, automatically); else the try with the
    // fewest such actors; else the free position near the box's centre, unchecked.
    MexPoint3d findPlacement(std::int32_t race, const string& className) const;
    // The same with the tries drawn from the generator given.
    MexPoint3d findPlacement(std::int32_t race, const string& className, MexBasicRandom& random) const;
    // Where start positions may lie: 15 % of each of the level's lengths kept free at both ends.
    struct PlacementBox
    {
        double xMin;
        double xMax;
        double yMin;
        double yMax;
        // The border included.
        bool contains(const MexPoint3d& point) const;
    };
    PlacementBox placementBox() const;
    // The race's wizard made (again) with the character of its label and the portmanteau
    // "multiplayer_ai_wizard"; a race without lives gets none unless the game is timed.
    void createRaceWizard(std::int32_t race);
    // Every gooey blob of races 1 to 8 deleted (a new session host starts without them).
    void destroyGooeyBlobs();
    // The cast's character of the label (race name, class) on stage, made when missing from the
    // quick-battle settings of the game data with its starting portmanteau.
    VLLogCharacterData& ensureQuickBattleCharacter(const string& raceName, const string& className,
                                                  VLLogCastOfCharacters& cast, const VLLogGameData& gameData);
    // The cast's character of the label on stage, made plainly or with the named portmanteau
    // contents when missing. The cast must be set; the race forms use the logical name.
    VLLogCharacterData& characterData(const string& raceName, const string& className);
    VLLogCharacterData& characterData(std::int32_t race, const string& className);
    VLLogCharacterData& characterDataWithPortmanteau(const string& raceName, const string& className,
                                                    const string& portmanteauName);
    VLLogCharacterData& characterDataWithPortmanteau(std::int32_t race, const string& className,
                                                    const string& portmanteauName);
    // Configurable statistics: the pot gets the experience points, the talismans the three
    // counts, and the pot is spent on the class's splits; fixed ones: control limit, mana, hit
    // points and talismans as the settings give them.
    static void applyQuickBattleSettings(VLLogCharacterData& character, const VLLogGameData& gameData);
    // The first character set stays the player character.
    void setPlayerCharacter(VLLogCharacterData& character);
    // The first spell book of a quick battle's character (startingportmanteau.cpp): from the
    // class's quick-battle profile for magic items type 2; else talismans (the character's count
    // split evenly with configurable statistics, the settings' counts otherwise) and the magic
    // items into them (ingredientsIntoTalismans) or, for the player's own character with
    // configurable statistics, no talismans and the items on the shelf. Configurable statistics
    // switch alignment pricing on.
    static std::unique_ptr<VLLogPortmanteau> createStartingPortmanteau(const string& className,
                                                                       const VLLogGameData& gameData,
                                                                       bool ingredientsIntoTalismans,
                                                                       const VLLogCharacterData& character);
    static std::unique_ptr<VLLogPortmanteau> portmanteauFromProfile(const string& className,
                                                                    const VLLogGameData& gameData);
    static std::unique_ptr<VLLogPortmanteau> talismansOnlyPortmanteau(const VLLogGameData& gameData,
                                                                      const VLLogCharacterData& character);
    // Up to the bank's capacity.
    static void addTalismans(std::uint32_t count, VLLogTalismanBank& bank);
    // The settings' number of ingredients chosen at random (seeded by the game's random seed for
    // magic items type 0, so that every player chooses alike), each into a bank's first empty
    // talisman or onto the shelf; one that finds no place is discarded.
    static void addMagicItems(VLLogPortmanteau& portmanteau, const VLLogGameData& gameData,
                              bool ingredientsIntoTalismans);
    // Among the banks (law, neutral, chaos) with an empty talisman and a spell of their alignment
    // in the ingredient, the cheapest spell's, or by one draw in two the dearest's; the first of
    // equal costs. Null for none.
    static VLLogTalismanBank* chooseBankForIngredient(const VLLogPortmanteau& portmanteau,
                                                      const std::array<VLLogTalismanBank*, 3>& banks,
                                                      const VLPhysIngredientData& ingredient);
    bool racesRead() const { return racesRead_; }
    bool placesRead() const { return placesRead_; }
    void setPlacesRead(bool read) { placesRead_ = read; }
    bool hasRaces() const { return !races_.empty(); }
    // Empties the world at the end of a battle: the scores go to the score sheet under the race
    // names, the cameras are removed, the simulation manager deletes every process with its actors
    // and clears its events, the avoidance areas let go of their navigation areas (the space
    // deletes them) as the space goes, the races, logical races, local race and zones are
    // forgotten and the avoidance areas deleted.
    void teardown();
    // The per-frame step: the navigation space's step (which runs the simulation events due), the
    // network step of the scores of races 1 to 8, then the fog-of-war visual's update when fog of
    // war is on.
    void update();

    // A battle restored from a saved game: the game data are copied, the traps' and zones' random
    // sources seeded from its random seed, and the navigation space and fog-of-war grid built on
    // its level; false, with nothing built, when they cannot be.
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
    VLLogCharacterData* findCharacterData(std::int32_t race, const string& className) const;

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

    // World content blocks of the scenario file (scenariocontent.cpp), BlockReaders as above:
    // true, silently, when the block FAILED.
    // "objects" (scenarioobjects.cpp): one collectable a line, KIND TYPE "position" X Y (no TYPE
    // for "mana_sprite") and options; a kind or type the data lack fails. Only where the world is
    // owned: the object is made with its regeneration record and variable, or with
    // "no_placement" first made after its regeneration delay.
    bool readObjectsBlock(UtlLineTokeniser& tokeniser);
    // "models": "meshes" sub-blocks name model paths, "textures" sub-blocks texture groups; after
    // the block every group is locked (the unlocked sets' textures released) and every path's
    // model-set file loaded, in order.
    bool readModelsBlock(UtlLineTokeniser& tokeniser);
    // "entities": "define" lines of three tokens, and "instances" PATH lines that read the file.
    bool readEntitiesBlock(UtlLineTokeniser& tokeniser);
    // An instances file: one line per instance, MODEL then "position" X Y Z, "orientation"
    // DEGREES and optionally "attributes" RACE (seven or nine tokens). Each instance is a copy
    // of the model's prototype under the level's domain at (X, Y), Z taken from the terrain when
    // it is -250 or below, turned by the degrees about the up axis, its race in its owner data. A
    // model that is a class of the data is not made on a network client. After a failed line the
    // rest is read without making instances; true (FAILED) then. Fails for a position off the level, a
    // value that is not a finite number, a race code that is no race, a model the repository lacks.
    bool readInstancesFile(const SysPathName& path);
    // After a read with the races known: each instance of a class becomes a logic actor on its
    // entity in its race's process; the others are scenery (entities_, their domains, the mesh
    // instance flag and a scenario-object id). On the machine that owns the world every actor of
    // races 1 to 8 without a master wizard then gets its race's wizard.
    void createInstances();
    void setRacesRead(bool read) { racesRead_ = read; }
    // "milestone": "identifier", "description" (a string id name) and
    // "experience_points_for_completion", all required; the milestone joins the score sheet.
    bool readMilestoneBlock(UtlLineTokeniser& tokeniser);
    // "sound_catalogues", "music_channels", "volumetric_files": one token a line. A catalogue
    // exists as a file or the archive is in use; a channel is an identifier named once (the list
    // is emptied first); a volumetric file exists and is named once, whatever its case (emptied
    // first).
    bool readSoundCataloguesBlock(UtlLineTokeniser& tokeniser);
    bool readMusicChannelsBlock(UtlLineTokeniser& tokeniser);
    bool readVolumetricFilesBlock(UtlLineTokeniser& tokeniser);
    // "traps": each line is a "trap" block made into a trap, appended to the traps; anything else,
    // or a trap that does not read, fails. The traps' random source is seeded first from the game
    // data's random seed.
    bool readTrapsBlock(UtlLineTokeniser& tokeniser);
    // "avoidance_areas": each "avoidance_area" line makes an area of the manager, other lines are
    // passed over; the first line that fails ends the block, failed.
    bool readAvoidanceAreasBlock(UtlLineTokeniser& tokeniser);
    // "independent_strategic_zones": each "round_zone" line makes a zone of the manager, other
    // lines are passed over; the first line that fails ends the block, failed. The zones' random
    // source is seeded first from the game data's random seed.
    bool readZonesBlock(UtlLineTokeniser& tokeniser);
    // Values at fixed positions as an avoidance area's: centre (2, 3; default 100, 100), radius
    // (5; 5.0), minimum recommended strength (7; 200.0); "name" N (else "zone (x,y)") and
    // "not_used_by" races for which the zone is inactive. An unknown race fails the line with a
    // recoverable error; the zone is made and added all the same.
    bool readRoundZone(UtlLineTokeniser& tokeniser);
    // Values at fixed positions: centre x and y (tokens 2 and 3, default 100, 100), radius (5,
    // default 5.0), height (7, default 20.0) and weight (9, default 1.0), a short line warning;
    // "name" N, and "not_used_by" with the races that pass it. An unknown race fails the line
    // (true) with a recoverable error; the area is made all the same.
    bool readAvoidanceArea(UtlLineTokeniser& tokeniser);
    // "places": "place_of_power" lines and "random_group" blocks make places, registered in
    // order; other lines are passed over. Never fails; a later block's ids go on from the places
    // registered before it.
    bool readPlacesBlock(UtlLineTokeniser& tokeniser);
    // Reports the path (information), loads its model-set file into the model repository and lists the path.
    void loadPersistedModels(const SysPathName& path);
    // The sound catalogues read into, or forgotten by, the sound manager when it exists; the
    // second empties the list.
    void registerSoundCatalogues();
    void unregisterSoundCatalogues();
    // The instances read and not yet made into actors or scenery.
    const ctl_pvector<W4dEntity>& instances() const { return instances_; }
    const ctl_pvector<W4dEntity>& entities() const { return entities_; }
    const ctl_vector<SysPathName>& modelSetFiles() const { return modelSetFiles_; }
    const ctl_vector<string>& textureGroups() const { return textureGroups_; }
    // Drops the groups appended after the first count (those of a load that failed).
    void dropTextureGroupsAfter(std::size_t count);
    const ctl_vector<SysPathName>& soundCatalogues() const { return soundCatalogues_; }
    const ctl_vector<string>& musicChannels() const { return musicChannels_; }
    const ctl_vector<SysPathName>& volumetricFiles() const { return volumetricFiles_; }
    // The traps read from the scenario, not owned (they are actors of the world's process); a
    // loaded trap is not listed.
    const ctl_pvector<VLLogTrap>& traps() const { return traps_; }
    void addTrap(VLLogTrap* pTrap);
    // The first listed trap of the name; null when none.
    VLLogTrap* trapByName(std::string_view name) const;
    // "entry_exit_portals", single player: each "entry_exit_portal" block read into a portal
    // kept in the list; any other line, or a portal that fails, fails the block.
    bool readPortalsBlock(UtlLineTokeniser& tokeniser);
    // The battle's entry/exit portals, owned, in the order read; deleted, last first, by teardown.
    const ctl_pvector<VLLogEntryExitPortal>& entryExitPortals() const { return entryExitPortals_; }
    void addEntryExitPortal(VLLogEntryExitPortal* pPortal);
    bool hasEntryExitPortal(std::string_view name) const;
    // The first of the name; the caller checks hasEntryExitPortal.
    VLLogEntryExitPortal& entryExitPortal(std::string_view name) const;
    // The places of power in world id order, not owned (actors of the world's process); each
    // place appends itself when it is made or loaded.
    const ctl_pvector<VLLogPlaceOfPower>& placesOfPower() const { return placesOfPower_; }
    std::size_t nPlacesOfPower() const { return placesOfPower_.size(); }
    void addPlaceOfPower(VLLogPlaceOfPower* pPlace);
    // A place going leaves the list.
    void removePlaceOfPower(VLLogPlaceOfPower* pPlace);
    // The place at index id - 7000; null when there is none.
    VLLogPlaceOfPower* placeOfPowerById(std::uint32_t id) const;
    // Gives the place world id 7000 + counter, makes its zone inactive for every race without a
    // controller and every computer race whose profile does not use places of power, and adds the
    // zone to the zones manager.
    void registerPlaceOfPower(VLLogPlaceOfPower* pPlace, std::uint32_t counter);
    // The first place occupied by an actor of the occupier's world id is offered to the
    // newcomer (offerTo); false when the occupier holds none.
    bool handOverPlaceOfPower(const VLLogActor& occupier, VLLogActor& newcomer) const;

    // Saved games (scenariostate.cpp). Copying out empties the caller's list and appends the
    // registry's in order (races and entities as pointers: they stay with the registry); taking
    // back replaces the registry's list, the texture groups alone appending to it.
    void copyRacesOut(ctl_pvector<VLLogIRace>& races) const;
    // False, nothing changed, unless the list holds races 0 to 8 in order. Their number is reported;
    // the races taking part are race 0 and every race with a controller, a PC controller's race
    // becoming the local race; each race is restored and the fog of war bound to the local race.
    bool restoreRaces(const ctl_pvector<VLLogIRace>& races);
    void copyEntitiesOut(ctl_pvector<W4dEntity>& entities) const;
    // As scenery made from an instances file: domains, mesh instance flag, scenario-object id.
    void restoreEntities(const ctl_pvector<W4dEntity>& entities);
    void copyModelSetFilesOut(ctl_vector<SysPathName>& files) const;
    // Each file's models loaded again (loadPersistedModels).
    void restoreModelSetFiles(const ctl_vector<SysPathName>& files);
    void copyTextureGroupsOut(ctl_vector<string>& groups) const;
    // Appended; every group then locked and the unlocked sets' textures released.
    void restoreTextureGroups(const ctl_vector<string>& groups);
    void copySoundCataloguesOut(ctl_vector<SysPathName>& catalogues) const;
    void restoreSoundCatalogues(const ctl_vector<SysPathName>& catalogues);
    void copyMusicChannelsOut(ctl_vector<string>& channels) const;
    void restoreMusicChannels(const ctl_vector<string>& channels);
    void copyVolumetricFilesOut(ctl_vector<SysPathName>& files) const;
    void restoreVolumetricFiles(const ctl_vector<SysPathName>& files);
    // The portals stay the registry's; taking back deletes those held and owns the list's.
    void copyEntryExitPortalsOut(ctl_pvector<VLLogEntryExitPortal>& portals) const;
    void restoreEntryExitPortals(const ctl_pvector<VLLogEntryExitPortal>& portals);

private:
    VLLogScenarioImpl();
    // The battle's content lists at teardown: texture groups unlocked, model-set files unloaded,
    // sound catalogues unregistered, volumetric files and scenery forgotten.
    void clearContent();
    bool readMeshesBlock(UtlLineTokeniser& tokeniser, ctl_vector<SysPathName>& paths);
    bool readTexturesBlock(UtlLineTokeniser& tokeniser);
    // Every group of textureGroups_ locked, then the unlocked sets' textures released.
    void lockTextureGroups();
    // Scenery: the domains its footprint covers, the mesh instance flag, a scenario-object id.
    void addScenery(W4dEntity* pEntity);
    // Everything of removeActor but the detaching; the race steps only for a listed actor.
    void unregister(VLLogActor* pActor, ctl_pvector<VLLogActor>::iterator listed);
    void deleteRaces();
    void deleteFogOfWar();
    void deleteNavigation();
    // Deletes every registered actor (a failed load's, before its navigation space goes).
    void deleteRegisteredActors();
    // Deletes the listed traps (a failed load's, before its navigation space goes).
    void deleteTraps();
    // Deletes the portals, last first (before the navigation space goes).
    void deleteEntryExitPortals();
    // Deletes the places of power (a failed load's, before its navigation space goes).
    void deletePlacesOfPower();
    // The top-level loop over the keywords of the game types in the column (scenarioreader.cpp).
    bool readTopLevel(UtlLineTokeniser& tokeniser, std::uint8_t column);
    // Skirmish and multiplayer: the handed-in races typed, made local and hostile to each other,
    // the file, then each local race's wizard.
    bool readNetworkGame(UtlLineTokeniser& tokeniser, std::uint8_t column);
    // Puts the label's character on stage when it is not.
    static VLLogCharacterData& onStage(VLLogCastOfCharacters& cast, const VLLogCharacterLabel& label);
    // The race's logical name; empty for an unnamed race.
    string logicalName(std::int32_t race) const;
    // A made wizard of an AI race thinks from "quickbattle_default", a PC race's takes the start
    // (with a zenith camera over it when none exists); a zenith camera then stands at the start
    // when none exists still.
    void startRaceWizard(VLLogActor* pWizard, bool isPC, const MexTransform3d& start);
    VLLogActor* createStartingWizard(std::int32_t race, const string& className, const MexTransform3d& start,
                                     const string& spellTactics, bool hasSpellTactics, const string& portmanteau,
                                     bool hasPortmanteau);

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
    bool placesRead_ = false;
    std::int32_t immobileDisplayMode_ = 0;
    ctl_vector<std::int32_t> scannerOverrides_;
    // Owned, kept across battles.
    VLLogWorldObjectsStore* pWorldObjectsStore_ = nullptr;
    VLLogIStrategicZonesManager* pZonesManager_ = nullptr;
    VLLogCastOfCharacters* pCastOfCharacters_ = nullptr;
    VLLogScoreSheet* pScoreSheet_ = nullptr;
    // Owned; null until fog of war is bound to the local race.
    VLLogFogOfWarVisual* pFogOfWarMemento_ = nullptr;
    bool frozen_ = false;
    VLLogAvoidanceAreaManagerI* pAvoidanceAreaManager_ = nullptr;
    // Scenery entities (owned by their domains), the instances of the current read, and the
    // battle's content lists.
    ctl_pvector<W4dEntity> entities_;
    ctl_pvector<W4dEntity> instances_;
    ctl_vector<SysPathName> modelSetFiles_;
    ctl_vector<string> textureGroups_;
    ctl_vector<SysPathName> soundCatalogues_;
    ctl_vector<string> musicChannels_;
    ctl_vector<SysPathName> volumetricFiles_;
    ctl_pvector<VLLogTrap> traps_;
    ctl_pvector<VLLogEntryExitPortal> entryExitPortals_;
    ctl_pvector<VLLogPlaceOfPower> placesOfPower_;
};
