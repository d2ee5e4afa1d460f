#pragma once
// VLGuiMultiplayerDataStore: what the multiplayer screens share about one network session: the
// players of the set-up with their records, the game settings, the eight set-up slots, the chat
// history, the session's cast of characters and score sheet, the local player's name, the game
// name and the connection type. It owns the session's message broker, made with the store and
// deleted with it, which keeps the stores of all peers in step.
//
// Made, it reads the preferences and the settings from the registry (impl/multiplayerdatastoreimpl.hpp);
// destroyed, it writes the preferences back; saveSettings writes the settings. The setters store
// any value (a one-byte setting keeps the low byte): ranges apply only to what the registry gives.
// The store never tells its listeners by itself: whoever changes it calls notifyChanged, which
// tells them in the order they were added. Main thread only.

#include "game/screens/core/chathistoryentry.hpp"
#include "game/screens/core/multiplayerplayerdata.hpp"
#include "game/screens/core/notifyingwidget.hpp"

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>

class VLGuiMessageBroker;
class VLGuiMultiplayerDataStoreImpl;
class VLGuiMultiplayerSettings;
class VLLogCastOfCharacters;
class VLLogGameData;
class VLLogScoreSheet;

class VLGuiMultiplayerDataStore : public VLGuiNotifyingWidget
{
public:
    // By ascending id; each record's id is its key.
    using Players = std::map<std::uint32_t, VLGuiMultiplayerPlayerData>;
    using ChatHistory = ctl_vector<VLGuiChatHistoryEntry>;
    static constexpr std::size_t nSlots = 8;
    enum SlotState : std::uint8_t
    {
        SLOT_OPEN = 0,
        SLOT_CLOSED = 1
    };

    VLGuiMultiplayerDataStore();
    ~VLGuiMultiplayerDataStore() override;
    VLGuiMultiplayerDataStore(const VLGuiMultiplayerDataStore&) = delete;
    VLGuiMultiplayerDataStore& operator=(const VLGuiMultiplayerDataStore&) = delete;

    void addListener(VLGuiWidgetListener* pListener) override;
    void removeListener(VLGuiWidgetListener* pListener) override;
    // Tells every listener, with this store.
    void notifyChanged();

    // The settings, each its field of the block.
    std::uint32_t scenarioIndex() const;
    void setScenarioIndex(std::uint32_t index);
    std::uint32_t placesOfPower() const;
    void setPlacesOfPower(std::uint32_t count);
    std::uint32_t food() const;
    void setFood(std::uint32_t amount);
    std::uint32_t enchantedItems() const;
    void setEnchantedItems(std::uint32_t count);
    std::uint32_t manaSprites() const;
    void setManaSprites(std::uint32_t count);
    std::uint32_t wizardMaxMana() const;
    void setWizardMaxMana(std::uint32_t mana);
    std::uint32_t wizardMaxHitPoints() const;
    void setWizardMaxHitPoints(std::uint32_t hitPoints);
    // Drawn by the host when it sends the settings; never kept in the registry.
    std::uint32_t randomSeed() const;
    std::uint32_t magicItemsType() const;
    void setMagicItemsType(std::uint32_t type);
    std::uint32_t statisticsAndTalisman() const;
    void setStatisticsAndTalisman(std::uint32_t choice);
    // 1 is a timed game.
    std::uint32_t winConditions() const;
    void setWinConditions(std::uint32_t conditions);
    std::uint32_t xps() const;
    void setXps(std::uint32_t points);
    std::uint32_t magicItems() const;
    void setMagicItems(std::uint32_t count);
    std::uint32_t lives() const;
    // Every player's livesRemaining too.
    void setLives(std::uint32_t count);
    // Minutes.
    std::uint32_t gameTime() const;
    void setGameTime(std::uint32_t minutes);
    std::uint32_t selectionTime() const;
    void setSelectionTime(std::uint32_t time);
    std::uint32_t chaosTalismanCount() const;
    void setChaosTalismanCount(std::uint32_t count);
    std::uint32_t neutralTalismanCount() const;
    void setNeutralTalismanCount(std::uint32_t count);
    std::uint32_t lawTalismanCount() const;
    void setLawTalismanCount(std::uint32_t count);
    std::uint32_t controlLimit() const;
    void setControlLimit(std::uint32_t limit);

    // The whole block, as the ALL_MULTIPLAYER_DATA message carries it.
    const VLGuiMultiplayerSettings& settings() const;
    void setSettings(const VLGuiMultiplayerSettings& settings);
    // Writes the settings to the registry: the registry's result code, 0 on success.
    int saveSettings();

    const string& playerName() const;
    void setPlayerName(const string& name);
    const string& gameName() const;
    void setGameName(const string& name);
    std::int32_t connectionType() const;
    void setConnectionType(std::int32_t type);

    const Players& players() const;
    // Inserts the record under its id, or replaces the record of that id.
    void setPlayer(const VLGuiMultiplayerPlayerData& record);
    // A joining player: inserted when its id is free; a computer player of that id moves to the
    // next free id; a human player of that id stays and the record is not taken.
    void addPlayer(const VLGuiMultiplayerPlayerData& record);
    // A computer player under the next free id with the record's race, wizard and slot, isAI 1,
    // preplayStatus 1 and the lives setting.
    void addAIPlayer(const VLGuiMultiplayerPlayerData& record);
    // An id that no record has changes nothing.
    void removePlayer(std::uint32_t id);
    void removeAIPlayers();
    void clearPlayers();
    // The smallest id from 1 upward that no player has.
    std::uint32_t nextFreePlayerId() const;

    // Slots 0 to 7.
    std::uint8_t slotState(std::size_t slot) const;
    void openSlot(std::size_t slot);
    void closeSlot(std::size_t slot);

    // In order of arrival.
    const ChatHistory& chatHistory() const;
    void addChatHistoryEntry(const VLGuiChatHistoryEntry& entry);
    void clearChatHistory();
    // An entry without colour.
    void addChatText(const string& name, const string& text);

    VLGuiMessageBroker& messageBroker();
    VLLogCastOfCharacters& castOfCharacters();
    VLLogScoreSheet& scoreSheet();

    // The set-up of the battle: the files of the chosen multiplayer scenario of the game data base
    // (its first scenario and conditions files), MULTIPLAYER_GAME, the settings but lives and
    // selection time, the game time in seconds in both time values when the game is timed (else
    // 0), and setRaceLives. The scenario index must be within the data base's multiplayer list.
    void fillGameData(VLLogGameData* pGameData) const;
    // Each player's race gets the player's livesRemaining (races 0 to 8).
    void setRaceLives(VLLogGameData* pGameData) const;

    VLGuiMultiplayerDataStoreImpl& impl() { return *pImpl_; }
    const VLGuiMultiplayerDataStoreImpl& impl() const { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiMultiplayerDataStore& store);

private:
    VLGuiMultiplayerDataStoreImpl* pImpl_;
};
