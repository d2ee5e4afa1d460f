/*
 * Keeps one race's running score: game events raise counters, and the points for mana, upgrades,
 * wizard kills and pick-ups are worked out from them on request and summed by total(). The
 * counting methods set a shared changed flag, which sendIfChanged() reads and clears to decide
 * whether the local race's score goes to the other players' side through the message broker. For
 * saving, block() and assign() convert counters and flag to and from a fixed byte layout, using
 * one common walk over the fields so that both directions agree on the order.
 */
#include "game/logic/scenario/score.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/objectdata.hpp"
#include "game/logic/actors/actor.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/race.hpp"
#include "game/logic/actors/scoringoption.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "network/network.hpp"

#include <cmath>
#include <cstring>
#include <numeric>
#include <ostream>

namespace
{
// Points per pick-up, indexed by kind. A kind with weight 0 is still counted but adds nothing:
// three of kind 2 give 3 * 20 = 60, three of kind 1 give 0.
constexpr std::int32_t pickUpWeights[VLLogScore::N_PICK_UP_KINDS] = {5, 0, 20, 10, 0, 0};

bool optionOn()
{
    return scoringSystemOption() != 0;
}

// The general data's bonus for killing a wizard, read on first use and kept for the run.
std::int32_t wizardKillBonus()
{
    static const std::int32_t bonus = VLPhysDataParser::instance().generalData().bonusForKillingAWizard();
    return bonus;
}

// Drops the fraction towards zero, so 25.9 gives 25 and -1.9 gives -1.
std::int32_t truncated(double value)
{
    return static_cast<std::int32_t>(std::trunc(value));
}

} // namespace

// The 28 counters of the block in their order, 4 bytes each from offset 0.
struct VLLogScoreFields
{
    // Score is deduced as const for writing and non-const for reading. The order of the visits is
    // the byte layout, so moving one changes how existing blocks are read.
    template <class Score, class F>
    static void visit(Score& score, F&& visit)
    {
        visit(score.race_);
        visit(score.manaUsed_);
        visit(score.manaGained_);
        visit(score.spellsCast_);
        visit(score.wizardKills_);
        visit(score.wizardDeaths_);
        visit(score.chiefUpgrades_);
        visit(score.lordUpgrades_);
        visit(score.wizardSelfKills_);
        visit(score.gross_);
        for (auto& count : score.kills_)
            visit(count);
        visit(score.created_);
        visit(score.destroyed_);
        for (auto& count : score.pickUps_)
            visit(count);
        visit(score.militaryValueCreated_);
    }
};

// The flag's byte follows at 28 * 4 = 112. This checks only the offset, not the number of visits
// above, so the two must be changed together.
static_assert(VLLogScore::changedOffset == 28 * sizeof(std::int32_t), "28 counters before the changed flag");

VLLogScore::VLLogScore(std::int32_t race) : race_(race) {}

VLLogScore::VLLogScore(PerConstructor) {}

// With the scoring option off, or for zero points, neither the sum nor the changed flag is
// touched; the other counting methods work whatever the option says.
void VLLogScore::addGross(std::int32_t points)
{
    if (points == 0 || !optionOn())
        return;
    gross_ += points;
    changed_ = true;
}

void VLLogScore::addManaGained(std::int32_t points)
{
    manaGained_ += points;
    changed_ = true;
}

void VLLogScore::countSpellPaid(float amount)
{
    // The sum is made in float and cut back to an integer at each spell, so fractions do not build
    // up: from 0, two spells of 2.5 give 2 and then 4.
    manaUsed_ = static_cast<std::int32_t>(static_cast<float>(manaUsed_) + amount);
    ++spellsCast_;
    changed_ = true;
}

// A wizard counts in one common counter, any other victim under its own race, whose number must be
// a valid index into the kills.
void VLLogScore::countKill(const VLLogActor& victim)
{
    if (victim.isWizard())
        ++wizardKills_;
    else
        ++kills_[static_cast<std::size_t>(victim.race())];
    changed_ = true;
}

void VLLogScore::countLoss(const VLLogActor& lost)
{
    if (lost.isWizard())
        ++wizardDeaths_;
    else
        ++destroyed_;
    changed_ = true;
}

void VLLogScore::countWizardSelfKill()
{
    ++wizardSelfKills_;
    changed_ = true;
}

void VLLogScore::countCreated(const VLLogActor& actor)
{
    ++created_;
    militaryValueCreated_ += actor.physicalData().generalMilitaryValue();
    changed_ = true;
}

void VLLogScore::countChiefUpgrade()
{
    ++chiefUpgrades_;
    changed_ = true;
}

void VLLogScore::countLordUpgrade()
{
    ++lordUpgrades_;
    changed_ = true;
}

// The kind is used as an index unchecked and must lie from 0 to N_PICK_UP_KINDS - 1.
void VLLogScore::countPickUp(int kind)
{
    ++pickUps_[kind];
    changed_ = true;
}

void VLLogScore::sendIfChanged()
{
    // The tests run left to right and stop at the first false one, so the broker is fetched below
    // only after it is known to exist.
    const bool send = changed_ && NetNetwork::instance().isSessionOpen() && VLLogNetwork::instance().isLocalRace(race_) &&
                      VLLogNetwork::instance().hasMessageBroker();
    // Cleared before the send, so the score handed over is already unmarked, and cleared also when
    // nothing is sent.
    changed_ = false;
    if (send)
        VLLogNetwork::instance().messageBroker()->sendRaceScores(*this);
}

std::int32_t VLLogScore::killsTotal() const
{
    return std::accumulate(kills_.begin(), kills_.end(), 0);
}

// A tenth of the mana gained, without the fraction: 259 gives 25.
std::int32_t VLLogScore::manaPoints() const
{
    return truncated(manaGained_ * 0.1);
}

std::int32_t VLLogScore::chiefUpgradePoints() const
{
    return chiefUpgrades_ * 50;
}

std::int32_t VLLogScore::lordUpgradePoints() const
{
    return lordUpgrades_ * 250;
}

std::int32_t VLLogScore::wizardKillPoints() const
{
    return wizardKills_ * (optionOn() ? wizardKillBonus() : 1);
}

// Negative, so that adding it in total() takes away what one wizard kill earns for each self-kill.
std::int32_t VLLogScore::wizardSelfKillPoints() const
{
    return wizardSelfKills_ * (optionOn() ? -wizardKillBonus() : -1);
}

std::int32_t VLLogScore::pickUpPoints(int kind) const
{
    return pickUps_[kind] * pickUpWeights[kind];
}

// With the option off only wizards matter: three kills and one self-kill give 3 - 1 = 2. With it
// on, gross 100, mana gained 259 and two chief upgrades alone give 100 + 25 + 100 = 225.
std::int32_t VLLogScore::total() const
{
    if (!optionOn())
        return wizardKillPoints() + wizardSelfKillPoints();
    std::int32_t sum = gross_ + manaPoints() + chiefUpgradePoints() + lordUpgradePoints() + wizardKillPoints() +
                       wizardSelfKillPoints();
    for (int kind = 0; kind < N_PICK_UP_KINDS; ++kind)
        sum += pickUpPoints(kind);
    return sum;
}

VLLogScore::Block VLLogScore::block() const
{
    // Zero-filled first, so a byte that no field writes has a fixed value.
    Block bytes{};
    std::size_t offset = 0;
    VLLogScoreFields::visit(*this, [&](const std::int32_t& value) {
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        offset += sizeof value;
    });
    bytes[changedOffset] = changed_ ? 1 : 0;
    return bytes;
}

// Takes over the changed flag as well as the counters and checks nothing; readBlock() tests the
// race beforehand.
void VLLogScore::assign(const Block& bytes)
{
    std::size_t offset = 0;
    VLLogScoreFields::visit(*this, [&](std::int32_t& value) {
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        offset += sizeof value;
    });
    changed_ = bytes[changedOffset] != 0;
}

void VLLogScore::writeBlock(PerOstream& out) const
{
    const Block bytes = block();
    Persistence::instance().writeRaw(out, bytes.data(), blockSize);
}

// Reads into a local block, so a failed read or a race outside 0 to nRaces - 1 leaves the score
// untouched; the bad race also marks the stream as failed.
void VLLogScore::readBlock(PerIstream& in)
{
    Block bytes{};
    Persistence::instance().readRaw(in, bytes.data(), blockSize);
    if (in.failed())
        return;
    std::int32_t race = 0;
    std::memcpy(&race, bytes.data() + raceOffset, sizeof race);
    if (race < 0 || race >= nRaces)
    {
        in.fail("VLLogScore: race out of range");
        return;
    }
    assign(bytes);
}

void perWrite(PerOstream& out, const VLLogScore& score)
{
    score.writeBlock(out);
}

void perRead(PerIstream& in, VLLogScore& score)
{
    score.readBlock(in);
}

std::ostream& operator<<(std::ostream& out, const VLLogScore& score)
{
    out << "VLLogScore: race " << static_cast<VLPhysRace>(score.race_) << ", mana used " << score.manaUsed_
        << ", spells cast " << score.spellsCast_ << ", gross " << score.gross_ << ", created " << score.created_
        << ", destroyed " << score.destroyed_ << ", kills [";
    for (const std::int32_t count : score.kills_)
        out << count << ", ";
    return out << "]\n";
}
