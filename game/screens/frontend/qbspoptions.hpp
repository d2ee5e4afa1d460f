#pragma once
// VLGuiQBSPOptions: the set-up of one quick battle on this machine: eight player slots (slot 0 the
// player, 1 to 7 the computer), the rules and their quantities, the map with its four options and
// a random seed. A value, copied from screen to screen.
//
// A record made by default draws its seed from a generator with an automatic seed (recorded for
// play-back) and reads the settings section "QBSPOptions" of the current user: the open slots'
// wizards and races as comma-separated decimal lists ("wizardSelections", "raceSelections", at
// most eight each, the same count), the nineteen numbers as 32-bit values compared as signed.
// Whatever is missing, malformed or out of range takes its default from the general data's
// skirmish block, value by value; the two lists fall back together to slot 0 open with wizard 0
// and race 1 and slot 1 with wizard 1 and race 2. save writes the record back (the seed is never
// stored); write failures are not reported.

#include "game/screens/frontend/qbspslotselection.hpp"

#include <array>
#include <cstdint>
#include <iosfwd>

class VLLogGameData;

class VLGuiQBSPOptions
{
public:
    static constexpr int nSlots = 8;
    using Slots = std::array<VLGuiQBSPSlotSelection, nSlots>;

    VLGuiQBSPOptions();
    VLGuiQBSPOptions(const VLGuiQBSPOptions&) = default;
    VLGuiQBSPOptions& operator=(const VLGuiQBSPOptions&) = default;

    void save() const;

    // Fills a game data just built (difficulty as made) for a skirmish on the chosen map. A map
    // index the data base's skirmish list lacks leaves the four paths unset.
    void applyToGameData(VLLogGameData& gameData) const;

    Slots slots_;
    std::int32_t magicItemsType_ = 0;
    std::int32_t statisticsAndTalisman_ = 0;
    std::int32_t winConditions_ = 0;
    std::int32_t experiencePoints_ = 0;
    std::int32_t magicItems_ = 0;
    std::int32_t lives_ = 0;
    std::int32_t gameTime_ = 0;
    std::int32_t selectionTime_ = 0;
    std::int32_t noOfChaosTalisman_ = 0;
    std::int32_t noOfNeutralTalisman_ = 0;
    std::int32_t noOfLawTalisman_ = 0;
    std::int32_t manaLevel_ = 0;
    std::int32_t healthLevel_ = 0;
    std::int32_t controlLimit_ = 0;
    std::int32_t whichScenario_ = 0;
    std::int32_t placesOfPower_ = 0;
    std::int32_t food_ = 0;
    std::int32_t enchantedItems_ = 0;
    std::int32_t manaSprites_ = 0;
    std::int32_t randomSeed_ = 0;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPOptions& options);

private:
    void load();
    void loadSelections();
    void setDefaultSlots();
    void setDefaultValues();
};
