/*
 * Keeps the shared state of a multiplayer session in an implementation object and gives the
 * screens access to it. The game settings form one block, which is read and written field by field
 * or copied whole; players, slots and chat are held beside it. No setter here tells the listeners,
 * so a caller makes its changes first and then calls notifyChanged. For a battle, fillGameData
 * copies the chosen scenario's files, the settings and the players' lives into the game data.
 */
#include "game/screens/core/multiplayerdatastore.hpp"

#include "game/screens/core/database.hpp"
#include "game/screens/core/impl/multiplayerdatastoreimpl.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/scenariodata.hpp"

#include "game/logic/scenario/gamedata.hpp"

#include "base/debugprint.hpp"

#include <cassert>
#include <ostream>

namespace
{
using Settings = VLGuiMultiplayerSettings;
} // namespace

// The implementation object must exist first, since the broker pointer and the loaded values are
// stored in it. The broker receives this store before the preferences and settings are loaded, so
// its constructor cannot count on them.
VLGuiMultiplayerDataStore::VLGuiMultiplayerDataStore() : pImpl_(new VLGuiMultiplayerDataStoreImpl())
{
    pImpl_->pMessageBroker_ = new VLGuiMessageBroker(this);
    pImpl_->loadPreferences();
    pImpl_->loadSettings();
}

// The preferences are written while the implementation still holds them. The broker is deleted
// before the implementation, because its pointer is kept there and it was made with this store.
VLGuiMultiplayerDataStore::~VLGuiMultiplayerDataStore()
{
    pImpl_->savePreferences();
    delete pImpl_->pMessageBroker_;
    delete pImpl_;
}

void VLGuiMultiplayerDataStore::addListener(VLGuiWidgetListener* pListener)
{
    pImpl_->addListener(pListener);
}

void VLGuiMultiplayerDataStore::removeListener(VLGuiWidgetListener* pListener)
{
    pImpl_->removeListener(pListener);
}

void VLGuiMultiplayerDataStore::notifyChanged()
{
    pImpl_->notifyListeners(this);
}

std::uint32_t VLGuiMultiplayerDataStore::scenarioIndex() const
{
    return pImpl_->settings_.value(Settings::SCENARIO_INDEX);
}

void VLGuiMultiplayerDataStore::setScenarioIndex(std::uint32_t index)
{
    pImpl_->settings_.setValue(Settings::SCENARIO_INDEX, index);
}

std::uint32_t VLGuiMultiplayerDataStore::placesOfPower() const
{
    return pImpl_->settings_.value(Settings::PLACES_OF_POWER);
}

void VLGuiMultiplayerDataStore::setPlacesOfPower(std::uint32_t count)
{
    pImpl_->settings_.setValue(Settings::PLACES_OF_POWER, count);
}

std::uint32_t VLGuiMultiplayerDataStore::food() const
{
    return pImpl_->settings_.value(Settings::FOOD);
}

void VLGuiMultiplayerDataStore::setFood(std::uint32_t amount)
{
    pImpl_->settings_.setValue(Settings::FOOD, amount);
}

std::uint32_t VLGuiMultiplayerDataStore::enchantedItems() const
{
    return pImpl_->settings_.value(Settings::ENCHANTED_ITEMS);
}

void VLGuiMultiplayerDataStore::setEnchantedItems(std::uint32_t count)
{
    pImpl_->settings_.setValue(Settings::ENCHANTED_ITEMS, count);
}

std::uint32_t VLGuiMultiplayerDataStore::manaSprites() const
{
    return pImpl_->settings_.value(Settings::MANA_SPRITES);
}

void VLGuiMultiplayerDataStore::setManaSprites(std::uint32_t count)
{
    pImpl_->settings_.setValue(Settings::MANA_SPRITES, count);
}

std::uint32_t VLGuiMultiplayerDataStore::wizardMaxMana() const
{
    return pImpl_->settings_.value(Settings::WIZARD_MAX_MANA);
}

void VLGuiMultiplayerDataStore::setWizardMaxMana(std::uint32_t mana)
{
    pImpl_->settings_.setValue(Settings::WIZARD_MAX_MANA, mana);
}

std::uint32_t VLGuiMultiplayerDataStore::wizardMaxHitPoints() const
{
    return pImpl_->settings_.value(Settings::WIZARD_MAX_HIT_POINTS);
}

void VLGuiMultiplayerDataStore::setWizardMaxHitPoints(std::uint32_t hitPoints)
{
    pImpl_->settings_.setValue(Settings::WIZARD_MAX_HIT_POINTS, hitPoints);
}

std::uint32_t VLGuiMultiplayerDataStore::magicItemsType() const
{
    return pImpl_->settings_.value(Settings::MAGIC_ITEMS_TYPE);
}

void VLGuiMultiplayerDataStore::setMagicItemsType(std::uint32_t type)
{
    pImpl_->settings_.setValue(Settings::MAGIC_ITEMS_TYPE, type);
}

std::uint32_t VLGuiMultiplayerDataStore::statisticsAndTalisman() const
{
    return pImpl_->settings_.value(Settings::STATISTICS_AND_TALISMAN);
}

void VLGuiMultiplayerDataStore::setStatisticsAndTalisman(std::uint32_t choice)
{
    pImpl_->settings_.setValue(Settings::STATISTICS_AND_TALISMAN, choice);
}

std::uint32_t VLGuiMultiplayerDataStore::winConditions() const
{
    return pImpl_->settings_.value(Settings::WIN_CONDITIONS);
}

void VLGuiMultiplayerDataStore::setWinConditions(std::uint32_t conditions)
{
    pImpl_->settings_.setValue(Settings::WIN_CONDITIONS, conditions);
}

std::uint32_t VLGuiMultiplayerDataStore::xps() const
{
    return pImpl_->settings_.value(Settings::XPS);
}

void VLGuiMultiplayerDataStore::setXps(std::uint32_t points)
{
    pImpl_->settings_.setValue(Settings::XPS, points);
}

std::uint32_t VLGuiMultiplayerDataStore::magicItems() const
{
    return pImpl_->settings_.value(Settings::MAGIC_ITEMS);
}

void VLGuiMultiplayerDataStore::setMagicItems(std::uint32_t count)
{
    pImpl_->settings_.setValue(Settings::MAGIC_ITEMS, count);
}

std::uint32_t VLGuiMultiplayerDataStore::gameTime() const
{
    return pImpl_->settings_.value(Settings::GAME_TIME);
}

void VLGuiMultiplayerDataStore::setGameTime(std::uint32_t minutes)
{
    pImpl_->settings_.setValue(Settings::GAME_TIME, minutes);
}

std::uint32_t VLGuiMultiplayerDataStore::selectionTime() const
{
    return pImpl_->settings_.value(Settings::SELECTION_TIME);
}

void VLGuiMultiplayerDataStore::setSelectionTime(std::uint32_t time)
{
    pImpl_->settings_.setValue(Settings::SELECTION_TIME, time);
}

std::uint32_t VLGuiMultiplayerDataStore::chaosTalismanCount() const
{
    return pImpl_->settings_.value(Settings::CHAOS_TALISMANS);
}

void VLGuiMultiplayerDataStore::setChaosTalismanCount(std::uint32_t count)
{
    pImpl_->settings_.setValue(Settings::CHAOS_TALISMANS, count);
}

std::uint32_t VLGuiMultiplayerDataStore::neutralTalismanCount() const
{
    return pImpl_->settings_.value(Settings::NEUTRAL_TALISMANS);
}

void VLGuiMultiplayerDataStore::setNeutralTalismanCount(std::uint32_t count)
{
    pImpl_->settings_.setValue(Settings::NEUTRAL_TALISMANS, count);
}

std::uint32_t VLGuiMultiplayerDataStore::lawTalismanCount() const
{
    return pImpl_->settings_.value(Settings::LAW_TALISMANS);
}

void VLGuiMultiplayerDataStore::setLawTalismanCount(std::uint32_t count)
{
    pImpl_->settings_.setValue(Settings::LAW_TALISMANS, count);
}

std::uint32_t VLGuiMultiplayerDataStore::controlLimit() const
{
    return pImpl_->settings_.value(Settings::CONTROL_LIMIT);
}

void VLGuiMultiplayerDataStore::setControlLimit(std::uint32_t limit)
{
    pImpl_->settings_.setValue(Settings::CONTROL_LIMIT, limit);
}

// The seed has no setter of its own in this class; setSettings replaces it with the rest of the
// block.
std::uint32_t VLGuiMultiplayerDataStore::randomSeed() const
{
    return pImpl_->settings_.value(Settings::RANDOM_SEED);
}

std::uint32_t VLGuiMultiplayerDataStore::lives() const
{
    return pImpl_->settings_.value(Settings::LIVES);
}

// The setting alone would reach only computer players added later by addAIPlayer. Players already
// present carry their own livesRemaining, which is what setRaceLives reads, so each record is
// overwritten, whatever count it had.
void VLGuiMultiplayerDataStore::setLives(std::uint32_t count)
{
    pImpl_->settings_.setValue(Settings::LIVES, count);
    for (auto& [id, record] : pImpl_->players_)
        record.livesRemaining = count;
}

const VLGuiMultiplayerSettings& VLGuiMultiplayerDataStore::settings() const
{
    return pImpl_->settings_;
}

// Replaces all fields at once, the random seed included. Unlike setLives it does not touch the
// players: their livesRemaining stay as they were even if the new block has another number of
// lives.
void VLGuiMultiplayerDataStore::setSettings(const VLGuiMultiplayerSettings& settings)
{
    pImpl_->settings_ = settings;
}

int VLGuiMultiplayerDataStore::saveSettings()
{
    return pImpl_->saveSettings();
}

const string& VLGuiMultiplayerDataStore::playerName() const
{
    return pImpl_->playerName_;
}

void VLGuiMultiplayerDataStore::setPlayerName(const string& name)
{
    pImpl_->playerName_ = name;
}

const string& VLGuiMultiplayerDataStore::gameName() const
{
    return pImpl_->gameName_;
}

void VLGuiMultiplayerDataStore::setGameName(const string& name)
{
    pImpl_->gameName_ = name;
}

std::int32_t VLGuiMultiplayerDataStore::connectionType() const
{
    return pImpl_->connectionType_;
}

void VLGuiMultiplayerDataStore::setConnectionType(std::int32_t type)
{
    pImpl_->connectionType_ = type;
}

// This is the live map, not a copy: calling removePlayer while looping over it invalidates the
// iterator at the erased player.
const VLGuiMultiplayerDataStore::Players& VLGuiMultiplayerDataStore::players() const
{
    return pImpl_->players_;
}

// Taking the key from the record keeps the two equal. A record already there is overwritten, human
// or computer, without the distinction addPlayer makes.
void VLGuiMultiplayerDataStore::setPlayer(const VLGuiMultiplayerPlayerData& record)
{
    pImpl_->players_[record.id] = record;
}

// The joining player gets the id it came with, and a computer player in the way has to move. With
// humans at 1 and 3 and a computer at 2, a joiner with id 2 takes entry 2 and the computer is
// entered again under 4.
void VLGuiMultiplayerDataStore::addPlayer(const VLGuiMultiplayerPlayerData& record)
{
    Players& players = pImpl_->players_;
    const auto held = players.find(record.id);
    if (held == players.end())
    {
        players.emplace(record.id, record);
        return;
    }
    if (held->second.isAI == 0)
        return;
    // A copy is needed because the next assignment overwrites the entry.
    VLGuiMultiplayerPlayerData computer = held->second;
    held->second = record;
    // The joiner now occupies the old id, so the free one is a different id. It is set before the
    // emplace, since key and record id must agree.
    computer.id = pImpl_->nextFreePlayerId();
    players.emplace(computer.id, computer);
}

// Only race, wizard mesh and slot come from the given record; its id and lives are ignored. The
// new id is free, so the emplace at the end meets no existing entry.
void VLGuiMultiplayerDataStore::addAIPlayer(const VLGuiMultiplayerPlayerData& record)
{
    VLGuiMultiplayerPlayerData computer(pImpl_->nextFreePlayerId());
    computer.race = record.race;
    computer.wizardMesh = record.wizardMesh;
    computer.playerSlotDesignation = record.playerSlotDesignation;
    computer.isAI = 1;
    computer.preplayStatus = 1;
    computer.livesRemaining = lives();
    pImpl_->players_.emplace(computer.id, computer);
}

void VLGuiMultiplayerDataStore::removePlayer(std::uint32_t id)
{
    pImpl_->players_.erase(id);
}

// The others keep their ids, so gaps can open: with humans at 1 and 3 and a computer at 2, id 2
// becomes the next free one.
void VLGuiMultiplayerDataStore::removeAIPlayers()
{
    std::erase_if(pImpl_->players_, [](const auto& player) { return player.second.isAI != 0; });
}

void VLGuiMultiplayerDataStore::clearPlayers()
{
    pImpl_->players_.clear();
}

std::uint32_t VLGuiMultiplayerDataStore::nextFreePlayerId() const
{
    return pImpl_->nextFreePlayerId();
}

std::uint8_t VLGuiMultiplayerDataStore::slotState(std::size_t slot) const
{
    return pImpl_->slotStates_.at(slot);
}

void VLGuiMultiplayerDataStore::openSlot(std::size_t slot)
{
    pImpl_->slotStates_.at(slot) = SLOT_OPEN;
}

// Slots are separate from the player records: closing one changes no player, and adding a player
// does not look at slot states.
void VLGuiMultiplayerDataStore::closeSlot(std::size_t slot)
{
    pImpl_->slotStates_.at(slot) = SLOT_CLOSED;
}

const VLGuiMultiplayerDataStore::ChatHistory& VLGuiMultiplayerDataStore::chatHistory() const
{
    return pImpl_->chatHistory_;
}

// Nothing is dropped here to make room, so the history grows until clearChatHistory.
void VLGuiMultiplayerDataStore::addChatHistoryEntry(const VLGuiChatHistoryEntry& entry)
{
    pImpl_->chatHistory_.push_back(entry);
}

void VLGuiMultiplayerDataStore::clearChatHistory()
{
    pImpl_->chatHistory_.clear();
}

void VLGuiMultiplayerDataStore::addChatText(const string& name, const string& text)
{
    addChatHistoryEntry(VLGuiChatHistoryEntry(name, text));
}

// The store's destructor deletes the broker, so the reference must not outlive the store.
VLGuiMessageBroker& VLGuiMultiplayerDataStore::messageBroker()
{
    return *pImpl_->pMessageBroker_;
}

VLLogCastOfCharacters& VLGuiMultiplayerDataStore::castOfCharacters()
{
    return pImpl_->castOfCharacters_;
}

VLLogScoreSheet& VLGuiMultiplayerDataStore::scoreSheet()
{
    return pImpl_->scoreSheet_;
}

void VLGuiMultiplayerDataStore::fillGameData(VLLogGameData* pGameData) const
{
    const VLGuiDataBase& dataBase = VLGuiDataBase::instance();
    // setScenarioIndex stores any value, and the lookup below depends on the index being in the
    // list.
    assert(scenarioIndex() < dataBase.multiplayerScenarioCount());
    const VLGuiScenarioData& scenario = dataBase.multiplayerScenario(scenarioIndex());
    // A multiplayer scenario has one scenario and one conditions file for every difficulty.
    pGameData->setPlanetPath(scenario.planetFile());
    pGameData->setEnvironmentPath(scenario.environmentFile());
    pGameData->setScenarioPath(scenario.scnFile(0));
    pGameData->setConditionsPath(scenario.conditionsFile(0));
    pGameData->setGameType(VLLogGameType::MULTIPLAYER_GAME);

    pGameData->magicItemsType_ = static_cast<std::int32_t>(magicItemsType());
    pGameData->statisticsAndTalisman_ = static_cast<std::int32_t>(statisticsAndTalisman());
    pGameData->winConditions_ = static_cast<std::int32_t>(winConditions());
    // Only the low byte of the seed is passed on: 300 would arrive as 44.
    pGameData->setRandomSeed(static_cast<std::uint8_t>(randomSeed()));
    pGameData->setPlacesOfPower(static_cast<std::int32_t>(placesOfPower()));
    pGameData->food_ = food();
    pGameData->enchantedItems_ = enchantedItems();
    pGameData->manaSprites_ = manaSprites();
    pGameData->controlLimit_ = controlLimit();
    pGameData->manaLevel_ = wizardMaxMana();
    pGameData->healthLevel_ = wizardMaxHitPoints();
    pGameData->experiencePoints_ = xps();
    pGameData->noOfLawTalisman_ = lawTalismanCount();
    pGameData->noOfNeutralTalisman_ = neutralTalismanCount();
    pGameData->noOfChaosTalisman_ = chaosTalismanCount();
    pGameData->magicItems_ = magicItems();

    // Only win condition 1 uses the game time: 30 minutes become 1800.0 seconds. Limit and
    // remaining time start out equal.
    const double gameSeconds = winConditions() == 1 ? gameTime() * 60.0 : 0.0;
    pGameData->timeLimit_ = gameSeconds;
    pGameData->timeRemaining_ = gameSeconds;
    // These lives come from the player records, not from the lives setting, so the players must be
    // in the store before this call.
    setRaceLives(pGameData);
}

// Goes through the players by ascending id and sets lives by race. If two players share a race,
// the call for the higher id comes last; for a race without a player no call is made.
void VLGuiMultiplayerDataStore::setRaceLives(VLLogGameData* pGameData) const
{
    for (const auto& [id, record] : pImpl_->players_)
    {
        // The race serves as the slot number in the game data, so it must be below nRaceSlots.
        assert(record.race < VLLogGameData::nRaceSlots);
        pGameData->setLives(static_cast<int>(record.race), static_cast<std::int32_t>(record.livesRemaining));
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiMultiplayerDataStore& store)
{
    baseWriteDebugStart(out, "VLGuiMultiplayerDataStore", &store);
    out << *store.pImpl_;
    baseWriteDebugEnd(out, "VLGuiMultiplayerDataStore", &store);
    return out;
}
