#pragma once
// VLLogGameData: the set-up of one game. The planet, environment, scenario and conditions files,
// the game type and difficulty, the quick battle's rule settings, the game's random seed, and nine
// race slots (0 to 8) with each race's wizard class, lives and the record of its wizard's last
// death. The screens fill one and hand it over by copy; the scenario keeps its own copy, which the
// logic reads and changes. The level, environment and scene root are the in-game screen's and are
// never saved. Slot arguments are 0 to 8 and are not checked.
//
// Saved under "VLLogGameData": the four paths, places of power, the reserved flag, the game type
// (raw), the seed, the entry portal, per slot the wizard class, lives, death time and attacker
// (raw), then the reserved setting, the difficulty (in place as "UtlProperty"), the three quick
// battle switches, the eight counts and the two times (bare bytes, each inside raw mode). The
// food, mana sprite and enchanted item settings and the died flags are not saved: reading leaves
// them as they are.

#include "game/data/enumerations.hpp"
#include "game/logic/scenario/enumerations.hpp"

#include "containers/string.hpp"
#include "persistence/persistence.hpp"
#include "system/pathname.hpp"
#include "utility/property.hpp"

#include <array>
#include <cstdint>
#include <iosfwd>

class LevelInGame;
class W4dEntity;
class W4dSimpleEnvironment;

class VLLogGameData
{
public:
    static constexpr int nRaceSlots = 9;

    VLLogGameData();
    // Starts from unset paths and null pointers, then copies as assignment does.
    VLLogGameData(const VLLogGameData& other);
    // Copies every member; the conditions path only when the other's is set.
    VLLogGameData& operator=(const VLLogGameData& other);
    ~VLLogGameData();

    // The settings block, read and written directly by the screens.
    std::uint32_t food_ = 0;
    std::uint32_t manaSprites_ = 0;
    std::uint32_t enchantedItems_ = 0;
    std::uint32_t reservedSetting_ = 0;
    UtlProperty<DifficultyLevel> difficulty_{DIFFICULTY_INITIATE};
    std::int32_t magicItemsType_ = 0;
    std::int32_t statisticsAndTalisman_ = 0;
    std::int32_t winConditions_ = 0;
    std::uint32_t controlLimit_ = 0;
    std::uint32_t manaLevel_ = 0;
    std::uint32_t healthLevel_ = 0;
    std::uint32_t experiencePoints_ = 0;
    std::uint32_t noOfLawTalisman_ = 0;
    std::uint32_t noOfNeutralTalisman_ = 0;
    std::uint32_t noOfChaosTalisman_ = 0;
    std::uint32_t magicItems_ = 0;
    double timeLimit_ = 0.0;
    double timeRemaining_ = 0.0;

    const SysPathName& planetPath() const { return planetPath_; }
    void setPlanetPath(const SysPathName& path) { planetPath_ = path; }
    const SysPathName& environmentPath() const { return environmentPath_; }
    void setEnvironmentPath(const SysPathName& path) { environmentPath_ = path; }
    const SysPathName& scenarioPath() const { return scenarioPath_; }
    void setScenarioPath(const SysPathName& path) { scenarioPath_ = path; }
    const SysPathName& conditionsPath() const { return conditionsPath_; }
    void setConditionsPath(const SysPathName& path) { conditionsPath_ = path; }

    VLLogGameType gameType() const { return gameType_; }
    void setGameType(VLLogGameType type) { gameType_ = type; }

    bool hasLevel() const { return pLevel_ != nullptr; }
    LevelInGame* level() const { return pLevel_; }
    void setLevel(LevelInGame* pLevel) { pLevel_ = pLevel; }
    bool hasEnvironment() const { return pEnvironment_ != nullptr; }
    W4dSimpleEnvironment* environment() const { return pEnvironment_; }
    void setEnvironment(W4dSimpleEnvironment* pEnvironment) { pEnvironment_ = pEnvironment; }
    bool hasSceneRoot() const { return pSceneRoot_ != nullptr; }
    W4dEntity* sceneRoot() const { return pSceneRoot_; }
    void setSceneRoot(W4dEntity* pRoot) { pSceneRoot_ = pRoot; }

    std::int32_t placesOfPower() const { return placesOfPower_; }
    void setPlacesOfPower(std::int32_t percentage) { placesOfPower_ = percentage; }
    bool reservedFlag() const { return reservedFlag_; }
    void setReservedFlag(bool flag) { reservedFlag_ = flag; }
    std::uint8_t randomSeed() const { return randomSeed_; }
    void setRandomSeed(std::uint8_t seed) { randomSeed_ = seed; }

    const string& raceWizardClass(int slot) const { return raceWizardClass_[slot]; }
    void setRaceWizardClass(int slot, const string& className) { raceWizardClass_[slot] = className; }
    std::int32_t lives(int slot) const { return lives_[slot]; }
    // Clears the slot's died flag too.
    void setLives(int slot, std::int32_t count);
    // One life less (never below 0), the died flag set and the simulation time noted.
    void loseLife(int slot);
    bool wizardDied(int slot) const { return wizardDied_[slot]; }
    void setWizardDied(int slot, bool died) { wizardDied_[slot] = died; }
    double deathTime(int slot) const { return deathTime_[slot]; }
    // The race that last damaged the slot's wizard; 0 for none.
    std::int32_t wizardAttacker(int slot) const { return wizardAttacker_[slot]; }
    void setWizardAttacker(int slot, std::int32_t race) { wizardAttacker_[slot] = race; }
    void clearWizardAttacker(int slot) { wizardAttacker_[slot] = 0; }

    const string& entryPortalName() const { return entryPortalName_; }
    void setEntryPortalName(const string& name) { entryPortalName_ = name; }

    static const char* perClassName() { return "VLLogGameData"; }
    friend void perWrite(PerOstream& out, const VLLogGameData& data);
    friend void perRead(PerIstream& in, VLLogGameData& data);

    // The start and end lines with the record's address; no members.
    friend std::ostream& operator<<(std::ostream& out, const VLLogGameData& data);

private:
    SysPathName planetPath_;
    SysPathName environmentPath_;
    SysPathName scenarioPath_;
    SysPathName conditionsPath_;
    LevelInGame* pLevel_ = nullptr;
    W4dSimpleEnvironment* pEnvironment_ = nullptr;
    W4dEntity* pSceneRoot_ = nullptr;
    std::int32_t placesOfPower_ = 0;
    bool reservedFlag_ = false;
    VLLogGameType gameType_ = VLLogGameType::SINGLE_PLAYER_GAME;
    std::array<string, nRaceSlots> raceWizardClass_;
    std::array<std::int32_t, nRaceSlots> lives_{};
    std::array<bool, nRaceSlots> wizardDied_{};
    std::uint8_t randomSeed_ = 0;
    string entryPortalName_;
    std::array<double, nRaceSlots> deathTime_{};
    std::array<std::int32_t, nRaceSlots> wizardAttacker_{};
};
