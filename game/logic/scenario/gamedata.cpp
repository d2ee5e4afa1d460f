/*
 * Copies, updates, saves and prints the set-up record of a game. Copy construction goes through
 * assignment, so one hand-written member list serves both. The writer and the reader walk the same
 * fields in the same order, and a field added to one needs its counterpart at the same place in
 * the other. The reader also checks the values that must lie in a range and fails the stream on a
 * bad one, so a caller looks at the stream's state before using the record.
 */
#include "game/logic/scenario/gamedata.hpp"

#include "game/logic/scenario/impl/rawmode.hpp"

#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <algorithm>
#include <ostream>


VLLogGameData::VLLogGameData() = default;

VLLogGameData::VLLogGameData(const VLLogGameData& other)
{
    *this = other;
}

VLLogGameData& VLLogGameData::operator=(const VLLogGameData& other)
{
    if (&other == this)
        return *this;
    // The members are listed by hand, so a new one must be added here or copies will silently keep
    // their old value.
    planetPath_ = other.planetPath_;
    environmentPath_ = other.environmentPath_;
    scenarioPath_ = other.scenarioPath_;
    // An unset path leaves the target's own in place: assigning a record without conditions over
    // one that names a file keeps that file.
    if (other.conditionsPath_.isSet())
        conditionsPath_ = other.conditionsPath_;
    // Only the pointers are copied, so both records then refer to the same level, environment and
    // scene root.
    pLevel_ = other.pLevel_;
    pEnvironment_ = other.pEnvironment_;
    pSceneRoot_ = other.pSceneRoot_;
    gameType_ = other.gameType_;
    reservedFlag_ = other.reservedFlag_;
    placesOfPower_ = other.placesOfPower_;
    for (int slot = 0; slot < nRaceSlots; ++slot)
    {
        raceWizardClass_[slot] = other.raceWizardClass_[slot];
        lives_[slot] = other.lives_[slot];
        wizardDied_[slot] = other.wizardDied_[slot];
        deathTime_[slot] = other.deathTime_[slot];
        wizardAttacker_[slot] = other.wizardAttacker_[slot];
    }
    reservedSetting_ = other.reservedSetting_;
    difficulty_ = other.difficulty_;
    magicItemsType_ = other.magicItemsType_;
    statisticsAndTalisman_ = other.statisticsAndTalisman_;
    winConditions_ = other.winConditions_;
    entryPortalName_ = other.entryPortalName_;
    food_ = other.food_;
    manaSprites_ = other.manaSprites_;
    enchantedItems_ = other.enchantedItems_;
    controlLimit_ = other.controlLimit_;
    manaLevel_ = other.manaLevel_;
    healthLevel_ = other.healthLevel_;
    experiencePoints_ = other.experiencePoints_;
    noOfLawTalisman_ = other.noOfLawTalisman_;
    noOfNeutralTalisman_ = other.noOfNeutralTalisman_;
    noOfChaosTalisman_ = other.noOfChaosTalisman_;
    magicItems_ = other.magicItems_;
    timeLimit_ = other.timeLimit_;
    timeRemaining_ = other.timeRemaining_;
    randomSeed_ = other.randomSeed_;
    return *this;
}

// The three raw pointers are not deleted, which is what lets several copies share them.
VLLogGameData::~VLLogGameData() = default;

void VLLogGameData::setLives(int slot, std::int32_t count)
{
    // The death time and the attacker of an earlier death stay as they were; only the died flag is
    // reset.
    lives_[slot] = count;
    wizardDied_[slot] = false;
}

void VLLogGameData::loseLife(int slot)
{
    // With 3 lives left this gives 2; with 0 it computes -1 and stores 0. The flag and time below
    // are set in either case.
    lives_[slot] = std::max(lives_[slot] - 1, 0);
    wizardDied_[slot] = true;
    deathTime_[slot] = SimManager::instance().simTime().time();
}

void perWrite(PerOstream& out, const VLLogGameData& data)
{
    out << data.planetPath_ << data.environmentPath_ << data.scenarioPath_ << data.conditionsPath_;
    out << data.placesOfPower_ << data.reservedFlag_;
    // Written as a 32-bit integer, the type the reader takes it back with.
    perWriteRaw(out, static_cast<std::int32_t>(data.gameType_));
    out << data.randomSeed_ << data.entryPortalName_;
    for (int slot = 0; slot < VLLogGameData::nRaceSlots; ++slot)
    {
        out << data.raceWizardClass_[slot] << data.lives_[slot] << data.deathTime_[slot];
        perWriteRaw(out, data.wizardAttacker_[slot]);
    }
    vlLogWriteInRawMode(out, data.reservedSetting_);
    out << data.difficulty_;
    vlLogWriteInRawMode(out, data.magicItemsType_);
    vlLogWriteInRawMode(out, data.statisticsAndTalisman_);
    vlLogWriteInRawMode(out, data.winConditions_);
    // The order of this list is the saved order; the reader's list of pointers must match it entry
    // by entry.
    for (const std::uint32_t count : {data.controlLimit_, data.manaLevel_, data.healthLevel_, data.experiencePoints_,
                                      data.noOfLawTalisman_, data.noOfNeutralTalisman_, data.noOfChaosTalisman_,
                                      data.magicItems_})
        vlLogWriteInRawMode(out, count);
    vlLogWriteInRawMode(out, data.timeLimit_);
    vlLogWriteInRawMode(out, data.timeRemaining_);
}

void perRead(PerIstream& in, VLLogGameData& data)
{
    in >> data.planetPath_ >> data.environmentPath_ >> data.scenarioPath_ >> data.conditionsPath_;
    in >> data.placesOfPower_ >> data.reservedFlag_;
    // Read as a plain integer first, so that the range can be tested before the value becomes an
    // enumerator.
    std::int32_t gameType = 0;
    perReadRaw(in, gameType);
    if (!in.failed() && (gameType < 0 || gameType > static_cast<std::int32_t>(VLLogGameType::MULTIPLAYER_GAME)))
        in.fail("VLLogGameData: game type out of range");
    data.gameType_ = static_cast<VLLogGameType>(gameType);
    in >> data.randomSeed_ >> data.entryPortalName_;
    // Stops at the first failure, leaving the later slots with what they held before.
    for (int slot = 0; slot < VLLogGameData::nRaceSlots && !in.failed(); ++slot)
    {
        in >> data.raceWizardClass_[slot] >> data.lives_[slot] >> data.deathTime_[slot];
        perReadRaw(in, data.wizardAttacker_[slot]);
        // The attacker is itself a slot number, so 0 to 8 pass, while -1 or 9 fails the read.
        if (!in.failed() && (data.wizardAttacker_[slot] < 0 || data.wizardAttacker_[slot] >= VLLogGameData::nRaceSlots))
            in.fail("VLLogGameData: wizard attacker is no race");
    }
    vlLogReadInRawMode(in, data.reservedSetting_);
    in >> data.difficulty_;
    if (!in.failed() && (data.difficulty_.value() < DIFFICULTY_APPRENTICE || data.difficulty_.value() > DIFFICULTY_WIZARD))
        in.fail("VLLogGameData: difficulty out of range");
    vlLogReadInRawMode(in, data.magicItemsType_);
    vlLogReadInRawMode(in, data.statisticsAndTalisman_);
    vlLogReadInRawMode(in, data.winConditions_);
    // Pointers, so that the loop fills the members themselves and not copies of them.
    for (std::uint32_t* pCount : {&data.controlLimit_, &data.manaLevel_, &data.healthLevel_, &data.experiencePoints_,
                                  &data.noOfLawTalisman_, &data.noOfNeutralTalisman_, &data.noOfChaosTalisman_,
                                  &data.magicItems_})
        vlLogReadInRawMode(in, *pCount);
    vlLogReadInRawMode(in, data.timeLimit_);
    vlLogReadInRawMode(in, data.timeRemaining_);
}

std::ostream& operator<<(std::ostream& out, const VLLogGameData& data)
{
    const void* pAddress = &data;
    return out << "VLLogGameData " << pAddress << " start\n"
               << "VLLogGameData " << pAddress << " end\n";
}
