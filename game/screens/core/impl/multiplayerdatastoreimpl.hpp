#pragma once
// VLGuiMultiplayerDataStoreImpl: what the multiplayer data store keeps, with the registry side of
// its settings and preferences. Its base holds the store's listeners.
//
// Settings: "in game options\multiplayer" of the current user, one 32-bit value per field of the
// block but the seed (multiplayersettings.hpp), read in the block's order. A value is taken when
// its read succeeds with 4 bytes and it lies within the field's range; otherwise, and for every
// field when the key cannot be opened or made, the field takes its default.
// Preferences: "Multiplayer Preferences" of the current user: "Connection" (integer), "Player
// Name" and "Game Name" (strings); missing ones read as 0 and empty.

#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/multiplayersettings.hpp"
#include "game/screens/core/notifyingwidgethelper.hpp"

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "containers/string.hpp"

#include <array>
#include <cstdint>
#include <iosfwd>

class VLGuiMultiplayerDataStoreImpl : public VLGuiNotifyingWidgetHelper
{
public:
    using Players = VLGuiMultiplayerDataStore::Players;
    using ChatHistory = VLGuiMultiplayerDataStore::ChatHistory;
    static constexpr std::size_t nSlots = VLGuiMultiplayerDataStore::nSlots;

    // Everything zero or empty, every slot open; nothing is read yet.
    VLGuiMultiplayerDataStoreImpl();
    ~VLGuiMultiplayerDataStoreImpl() override;

    void loadSettings();
    // The registry's result: the key's creation when it fails (nothing is written then), else the
    // closing's.
    int saveSettings() const;
    void loadPreferences();
    void savePreferences() const;

    // The smallest id from 1 upward that no player has.
    std::uint32_t nextFreePlayerId() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiMultiplayerDataStoreImpl& impl);

    std::int32_t connectionType_ = 0;
    string playerName_;
    string gameName_;
    // Owned by the store, which makes it with itself.
    VLGuiMessageBroker* pMessageBroker_ = nullptr;
    Players players_;
    ChatHistory chatHistory_;
    VLLogCastOfCharacters castOfCharacters_;
    VLLogScoreSheet scoreSheet_;
    std::array<std::uint8_t, nSlots> slotStates_{};
    VLGuiMultiplayerSettings settings_;
};
