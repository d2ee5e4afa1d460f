/*
 * Turns a player record into a block of 22 bytes and back, and prints it for debugging. The fields
 * lie end to end without padding, so write and read must keep the same offsets, and the caller's
 * buffer must hold all 22 bytes.
 */
#include "game/screens/core/multiplayerplayerdata.hpp"

#include "game/screens/core/impl/wirefields.hpp"

#include "game/data/race.hpp"

#include <ostream>

void VLGuiMultiplayerPlayerData::write(std::uint8_t* pBytes) const
{
    vlGuiWire::putU32(pBytes + 0, id);
    vlGuiWire::putU32(pBytes + 4, race);
    vlGuiWire::putU32(pBytes + 8, preplayStatus);
    pBytes[12] = wizardMesh;
    // Follows the single mesh byte directly and fills bytes 13 to 16, which puts isAI at 17.
    vlGuiWire::putU32(pBytes + 13, livesRemaining);
    pBytes[17] = isAI;
    vlGuiWire::putU32(pBytes + 18, playerSlotDesignation);
}

VLGuiMultiplayerPlayerData VLGuiMultiplayerPlayerData::read(const std::uint8_t* pBytes)
{
    VLGuiMultiplayerPlayerData data(vlGuiWire::getU32(pBytes + 0));
    data.race = vlGuiWire::getU32(pBytes + 4);
    data.preplayStatus = vlGuiWire::getU32(pBytes + 8);
    data.wizardMesh = pBytes[12];
    data.livesRemaining = vlGuiWire::getU32(pBytes + 13);
    data.isAI = pBytes[17];
    data.playerSlotDesignation = vlGuiWire::getU32(pBytes + 18);
    return data;
}

std::ostream& operator<<(std::ostream& out, const VLGuiMultiplayerPlayerData& data)
{
    // Without its cast isAI would print as a character, not as a number.
    out << "VLGuiMultiplayerPlayerData "
        << "id " << data.id << "race " << static_cast<VLPhysRace>(data.race) << "preplayStatus " << data.preplayStatus
        << "wizardMesh " << static_cast<char>(data.wizardMesh) << "livesRemaining " << data.livesRemaining << "isAI "
        << static_cast<unsigned>(data.isAI) << "playerSlotDesignation" << data.playerSlotDesignation;
    return out;
}
