#pragma once
// VLGuiDiplomacyEntry: another human player of the session as the diplomacy screen sees him: his
// record, how the local player's race regards his race (myDisposition), how his race regards the
// local player's (theirDisposition), and whether he is among the chat line's recipients. The
// dispositions are those of Disposition (0 enemy to 3 party member).

#include "game/screens/core/multiplayerplayerdata.hpp"

#include <cstdint>

struct VLGuiDiplomacyEntry
{
    VLGuiMultiplayerPlayerData record;
    std::int32_t myDisposition = 1;
    std::int32_t theirDisposition = 1;
    bool receivesChat = false;
};
