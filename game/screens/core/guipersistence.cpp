/*
 * Carries a battle's GUI state across a save. capture copies it from the battle and the running
 * scenario into the impl object, perWrite and perRead move it to and from a stream, and restore
 * builds a new VLGuiIngame from it. For saving, capture has to come before perWrite; for loading,
 * perRead before restore. The settings travel as sixteen words whose index decides both the field
 * and its encoding, so the two helpers, perWrite and perRead must agree on the order. The
 * model-set files and the music state bypass capture: perWrite takes them as they are when it
 * runs.
 */
#include "game/screens/core/guipersistence.hpp"

#include "game/screens/core/impl/guipersistenceimpl.hpp"
#include "game/screens/core/scriptedmusic.hpp"
#include "game/screens/ingame/ingame.hpp"

#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/physpersistence.hpp"
#include "persistence/fundamental.hpp"
#include "persistence/string.hpp"
#include "persistence/vector.hpp"

namespace
{
// perRead demands exactly this many entries in each race vector, so a changed slot count makes
// existing saves fail to read.
constexpr int nSlots = VLLogGameData::nRaceSlots;

// The settings block's first sixteen words, in declared order (word 4 the difficulty).
std::array<std::uint32_t, 16> settingsWordsOf(const VLLogGameData& data)
{
    // The casts of signed fields keep the bits: a magicItemsType_ of -1 becomes 4294967295 here
    // and -1 again in setSettingsWords.
    return {data.food_,
            data.manaSprites_,
            data.enchantedItems_,
            data.reservedSetting_,
            static_cast<std::uint32_t>(data.difficulty_.value()),
            static_cast<std::uint32_t>(data.magicItemsType_),
            static_cast<std::uint32_t>(data.statisticsAndTalisman_),
            static_cast<std::uint32_t>(data.winConditions_),
            data.controlLimit_,
            data.manaLevel_,
            data.healthLevel_,
            data.experiencePoints_,
            data.noOfLawTalisman_,
            data.noOfNeutralTalisman_,
            data.noOfChaosTalisman_,
            data.magicItems_};
}

// The inverse of settingsWordsOf; a word moved in one must move in the other.
void setSettingsWords(VLLogGameData& data, const std::array<std::uint32_t, 16>& words)
{
    data.food_ = words[0];
    data.manaSprites_ = words[1];
    data.enchantedItems_ = words[2];
    data.reservedSetting_ = words[3];
    // The cast checks nothing. perRead has already refused words above DIFFICULTY_WIZARD.
    data.difficulty_ = static_cast<DifficultyLevel>(words[4]);
    data.magicItemsType_ = static_cast<std::int32_t>(words[5]);
    data.statisticsAndTalisman_ = static_cast<std::int32_t>(words[6]);
    data.winConditions_ = static_cast<std::int32_t>(words[7]);
    std::uint32_t* const counts[] = {&data.controlLimit_,     &data.manaLevel_,           &data.healthLevel_,
                                     &data.experiencePoints_, &data.noOfLawTalisman_,     &data.noOfNeutralTalisman_,
                                     &data.noOfChaosTalisman_, &data.magicItems_};
    // Entry i takes word 8 + i: controlLimit_ (i = 0) gets word 8 and magicItems_ (i = 7) word 15.
    for (std::size_t i = 0; i < 8; ++i)
        *counts[i] = words[8 + i];
}
} // namespace

VLGuiPersistence& VLGuiPersistence::instance()
{
    static VLGuiPersistence theInstance;
    return theInstance;
}

VLGuiPersistence::VLGuiPersistence() : pImpl_(std::make_unique<VLGuiPersistenceImpl>()) {}

// Defaulted here and not in the header, because unique_ptr needs the complete VLGuiPersistenceImpl
// to delete it.
VLGuiPersistence::~VLGuiPersistence() = default;

void VLGuiPersistence::capture(const VLGuiIngame& battle)
{
    VLGuiPersistenceImpl& impl = *pImpl_;
    const VLLogGameData& data = battle.gameData();
    impl.planetPath = data.planetPath();
    impl.environmentPath = data.environmentPath();
    impl.scenarioPath = data.scenarioPath();
    impl.placesOfPower = data.placesOfPower();
    impl.reservedFlag = data.reservedFlag();
    impl.gameType = static_cast<std::int32_t>(data.gameType());

    // The lives and died flags, like the times, from the running scenario's game data: the deaths
    // of the battle are recorded there, never in the battle's own copy.
    const VLLogGameData& running = VLLogScenario::instance().gameData();
    // The singleton may be captured more than once. Without the clearing a second capture would
    // append to nine entries and leave eighteen, which perRead refuses.
    impl.raceWizardClasses.clear();
    impl.raceLives.clear();
    impl.raceWizardDied.clear();
    for (int slot = 0; slot < nSlots; ++slot)
        impl.raceWizardClasses.push_back(data.raceWizardClass(slot));
    for (int slot = 0; slot < nSlots; ++slot)
    {
        impl.raceLives.push_back(running.lives(slot));
        impl.raceWizardDied.push_back(running.wizardDied(slot));
    }

    impl.randomSeed = data.randomSeed();
    impl.settingsWords = settingsWordsOf(data);
    impl.timeValues = {running.timeLimit_, running.timeRemaining_};

    // The flag is raised last, once the logic has gathered its part too.
    VLLogPersistence::instance().prepareForSave();
    impl.restorable = true;
}

VLGuiIngame* VLGuiPersistence::restore(VLLogCastOfCharacters& cast, VLLogScoreSheet& sheet)
{
    VLGuiPersistenceImpl& impl = *pImpl_;
    {
        // The game data lives only to the end of this block, so the level below is asked of the
        // new battle.
        VLLogGameData data;
        data.setPlanetPath(impl.planetPath);
        data.setEnvironmentPath(impl.environmentPath);
        data.setScenarioPath(impl.scenarioPath);
        data.setPlacesOfPower(impl.placesOfPower);
        data.setReservedFlag(impl.reservedFlag);
        data.setGameType(static_cast<VLLogGameType>(impl.gameType));
        // A read fails unless each vector has an entry per slot; capture always makes them.
        for (int slot = 0; slot < nSlots && std::size_t(slot) < impl.raceWizardClasses.size(); ++slot)
            data.setRaceWizardClass(slot, impl.raceWizardClasses[slot]);
        // The died flags are set inside the lives loop, so a slot without a lives entry keeps the
        // default for both.
        for (int slot = 0; slot < nSlots && std::size_t(slot) < impl.raceLives.size(); ++slot)
        {
            data.setLives(slot, impl.raceLives[slot]);
            if (std::size_t(slot) < impl.raceWizardDied.size())
                data.setWizardDied(slot, impl.raceWizardDied[slot]);
        }
        data.setRandomSeed(impl.randomSeed);
        setSettingsWords(data, impl.settingsWords);
        data.timeLimit_ = impl.timeValues[0];
        data.timeRemaining_ = impl.timeValues[1];

        // The pointer is set only once the constructor has returned: code that runs during
        // construction and calls ingame still gets the previous value. An earlier battle is not
        // deleted here, as it belongs to its owner.
        impl.pIngame = new VLGuiIngame(data, cast, sheet, true);
    }
    VLPhysPersistence::instance().setLevel(impl.pIngame->gameData().level());
    VLLogScenario& scenario = VLLogScenario::instance();
    for (const SysPathName& path : impl.modelSetFiles)
        scenario.loadPersistedModels(path);
    impl.pIngame->addLevelMusicChannels();
    // Emptied so that another restore without a read in between does not load the same files
    // again.
    impl.modelSetFiles.clear();
    return impl.pIngame;
}

VLGuiIngame* VLGuiPersistence::ingame() const
{
    return pImpl_->pIngame;
}

// Drops the pointer without deleting anything, so that ingame does not hand out a battle that its
// owner has deleted.
void VLGuiPersistence::forgetIngame()
{
    pImpl_->pIngame = nullptr;
}

bool VLGuiPersistence::restorable() const
{
    return pImpl_->restorable;
}

void perWrite(PerOstream& out, const VLGuiPersistence& persistence)
{
    const VLGuiPersistenceImpl& impl = *persistence.pImpl_;
    perWriteGuiStateVersion(out);
    out << impl.planetPath << impl.environmentPath << impl.scenarioPath;
    out << impl.placesOfPower << impl.reservedFlag;
    perWriteRaw(out, impl.gameType);
    out << impl.raceWizardClasses << impl.raceLives << impl.raceWizardDied;
    out << impl.randomSeed;
    const auto& words = impl.settingsWords;
    // Words 0 to 2 go out signed. One above 2147483647 is written as a negative number, and the
    // cast in perRead brings back the same bits.
    for (std::size_t i = 0; i < 3; ++i)
        out << static_cast<std::int32_t>(words[i]);
    out << words[3];
    for (std::size_t i = 4; i < 8; ++i)
        perWriteRaw(out, words[i]);
    for (std::size_t i = 8; i < 16; ++i)
        out << static_cast<std::int32_t>(words[i]);
    out << impl.timeValues[0] << impl.timeValues[1];
    // Taken from the running scenario, not from impl.modelSetFiles, which perRead fills and
    // restore empties.
    out << VLLogScenario::instance().modelSetFiles();
    perWriteScriptedMusicState(out);
}

void perRead(PerIstream& in, VLGuiPersistence& persistence)
{
    VLGuiPersistenceImpl& impl = *persistence.pImpl_;
    // Lowered first, since the fields are overwritten one by one: a read that fails halfway leaves
    // a mixture that must not count as restorable.
    impl.restorable = false;
    perReadGuiStateVersion(in);
    in >> impl.planetPath >> impl.environmentPath >> impl.scenarioPath;
    in >> impl.placesOfPower >> impl.reservedFlag;
    perReadRaw(in, impl.gameType);
    // restore casts this number to VLLogGameType unchecked, so the range is enforced here.
    if (!in.failed() && (impl.gameType < 0 || impl.gameType > static_cast<std::int32_t>(VLLogGameType::MULTIPLAYER_GAME)))
        in.fail("VLGuiPersistence: game type out of range");
    in >> impl.raceWizardClasses >> impl.raceLives >> impl.raceWizardDied;
    if (!in.failed() && (impl.raceWizardClasses.size() != std::size_t(nSlots) ||
                         impl.raceLives.size() != std::size_t(nSlots) ||
                         impl.raceWizardDied.size() != std::size_t(nSlots)))
        in.fail("VLGuiPersistence: a race vector without an entry per race slot");
    in >> impl.randomSeed;
    auto& words = impl.settingsWords;
    // The branches mirror the encodings in perWrite: word 3 unsigned, 4 to 7 raw, the others
    // signed. The loop stops at the first failure.
    for (std::size_t i = 0; i < 16 && !in.failed(); ++i)
    {
        if (i == 3)
            in >> words[i];
        else if (i >= 4 && i < 8)
            perReadRaw(in, words[i]);
        else
        {
            std::int32_t word = 0;
            in >> word;
            words[i] = static_cast<std::uint32_t>(word);
        }
    }
    // The word is unsigned, so a stored -1 compares as 4294967295 and is refused by the same test.
    if (!in.failed() && words[4] > static_cast<std::uint32_t>(DIFFICULTY_WIZARD))
        in.fail("VLGuiPersistence: difficulty out of range");
    in >> impl.timeValues[0] >> impl.timeValues[1];
    in >> impl.modelSetFiles;
    // After a failure the music state is not read, and restorable stays false.
    if (in.failed())
        return;
    perReadScriptedMusicState(in);
    impl.restorable = !in.failed();
}
