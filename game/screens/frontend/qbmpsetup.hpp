#pragma once
// The steps of a multiplayer quick battle's set-up that several contexts share.
//
// vlGuiStartMultiplayerSetUp: the host started the game. The local player's character is made
// from its record (race and wizard) and the settings, with its starting portmanteau, and becomes
// the store's player character. With statistics bought by experience the character menu follows
// (the talismans' free steps given first, up to the statistic's maximum, unless the magic items
// are in character); with fixed statistics the portmanteau. Without a record of the local player
// the session is left. Null for a statistics choice other than 0 and 1 (the store is deleted).
//
// vlGuiLeaveMultiplayerSession: the session is closed; a game launched from a lobby ends the
// program, any other goes back to the game selection with the store.

#include <memory>

class GuiContext;
class VLGuiMultiplayerDataStore;

GuiContext* vlGuiStartMultiplayerSetUp(std::unique_ptr<VLGuiMultiplayerDataStore> pStore);
GuiContext* vlGuiLeaveMultiplayerSession(std::unique_ptr<VLGuiMultiplayerDataStore> pStore);

// The store's selection time in seconds.
double vlGuiSelectionSeconds(const VLGuiMultiplayerDataStore& store);
