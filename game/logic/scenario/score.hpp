#pragma once
// VLLogScore: the running score of one race. Its form is a fixed block of 116 bytes, little-endian
// 32-bit integers at fixed offsets with the changed flag at 112 and 3 bytes of padding (written 0,
// ignored when read); it is copied, saved (raw, under "VLLogScore") and sent (message type 59) as
// that block, always field by field.
//
// Totals: with the scoring-system option off, wizard kills less own-race wizard kills; with it on,
// the kill points (gross), a tenth of the mana gained, 50 per chief and 250 per lord upgrade, the
// general data's bonus for killing a wizard per wizard kill (less as much per own-race wizard
// kill) and the pick-ups by kind at 5, 0, 20, 10, 0 and 0. Main thread only.

#include "persistence/persistence.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>

class VLLogActor;

class VLLogScore
{
public:
    static constexpr std::size_t blockSize = 116;
    using Block = std::array<std::uint8_t, blockSize>;

    static constexpr int nRaces = 9;
    // The kinds of hand-held object, the index of the pick-up counters.
    enum PickUpKind : int
    {
        FOOD = 0,
        CAMPAIGN_ARTIFACT = 1,
        ENCHANTED_ITEM = 2,
        MANA_SPRITE = 3,
        INGREDIENT = 4,
        TALISMAN = 5,
        N_PICK_UP_KINDS = 6
    };

    // Offsets of the fields in the block.
    static constexpr std::size_t raceOffset = 0;
    static constexpr std::size_t grossOffset = 36;
    static constexpr std::size_t killsOffset = 40;
    static constexpr std::size_t createdOffset = 76;
    static constexpr std::size_t pickUpsOffset = 84;
    static constexpr std::size_t militaryValueOffset = 108;
    static constexpr std::size_t changedOffset = 112;

    // Every counter 0, not changed.
    explicit VLLogScore(std::int32_t race);
    // Race 0; the rest is read.
    explicit VLLogScore(PerConstructor);

    // Adds kill points while the scoring-system option is on; 0 points change nothing.
    void addGross(std::int32_t points);
    // A wizard victim is a wizard kill, any other a kill of the victim's race.
    void countKill(const VLLogActor& victim);
    // A wizard is a wizard death, any other actor a loss.
    void countLoss(const VLLogActor& lost);
    // The race's wizard died of its own race's damage with no other race to credit.
    void countWizardSelfKill();
    // One more actor made, with its class's general military value.
    void countCreated(const VLLogActor& actor);
    void countChiefUpgrade();
    void countLordUpgrade();
    // kind is 0 to 5.
    void countPickUp(int kind);
    // A wizard's mana: points gathered; the mana used becomes the truncation of itself plus the
    // amount, and one spell more is cast.
    void addManaGained(std::int32_t points);
    void countSpellPaid(float amount);

    // Run once a frame for races 1 to 8: in an open network session, a changed score of a race
    // this computer drives goes to every other player (type 59). The changed flag is cleared in
    // every case, before the send.
    void sendIfChanged();

    std::int32_t race() const { return race_; }
    std::int32_t manaUsed() const { return manaUsed_; }
    std::int32_t manaGained() const { return manaGained_; }
    std::int32_t spellsCast() const { return spellsCast_; }
    std::int32_t wizardKills() const { return wizardKills_; }
    std::int32_t wizardDeaths() const { return wizardDeaths_; }
    std::int32_t chiefUpgrades() const { return chiefUpgrades_; }
    std::int32_t lordUpgrades() const { return lordUpgrades_; }
    std::int32_t wizardSelfKills() const { return wizardSelfKills_; }
    std::int32_t gross() const { return gross_; }
    // Victims of the race 0 to 8.
    std::int32_t kills(int victimRace) const { return kills_[victimRace]; }
    std::int32_t killsTotal() const;
    std::int32_t created() const { return created_; }
    std::int32_t destroyed() const { return destroyed_; }
    std::int32_t pickUps(int kind) const { return pickUps_[kind]; }
    std::int32_t militaryValueCreated() const { return militaryValueCreated_; }
    bool changed() const { return changed_; }

    std::int32_t total() const;
    std::int32_t manaPoints() const;
    std::int32_t chiefUpgradePoints() const;
    std::int32_t lordUpgradePoints() const;
    std::int32_t wizardKillPoints() const;
    std::int32_t wizardSelfKillPoints() const;
    std::int32_t pickUpPoints(int kind) const;

    // The block of the score, and the score taken whole from a block (the race too).
    Block block() const;
    void assign(const Block& block);

    // The block as 116 bare bytes, and read back from them: a race outside 0 to 8 fails the read
    // and leaves the score as it was.
    void writeBlock(PerOstream& out) const;
    void readBlock(PerIstream& in);

    static const char* perClassName() { return "VLLogScore"; }
    friend void perWrite(PerOstream& out, const VLLogScore& score);
    friend void perRead(PerIstream& in, VLLogScore& score);

    // "VLLogScore: race ..." with the mana used, spells cast, gross, created, destroyed and the
    // kills by race, and a new line.
    friend std::ostream& operator<<(std::ostream& out, const VLLogScore& score);

private:
    friend struct VLLogScoreFields;

    std::int32_t race_ = 0;
    std::int32_t manaUsed_ = 0;
    std::int32_t manaGained_ = 0;
    std::int32_t spellsCast_ = 0;
    std::int32_t wizardKills_ = 0;
    std::int32_t wizardDeaths_ = 0;
    std::int32_t chiefUpgrades_ = 0;
    std::int32_t lordUpgrades_ = 0;
    std::int32_t wizardSelfKills_ = 0;
    std::int32_t gross_ = 0;
    std::array<std::int32_t, nRaces> kills_{};
    std::int32_t created_ = 0;
    std::int32_t destroyed_ = 0;
    std::array<std::int32_t, N_PICK_UP_KINDS> pickUps_{};
    std::int32_t militaryValueCreated_ = 0;
    bool changed_ = false;
};
