/*
 * Holds the parts of a campaign together, nearly all through unique_ptr, so that they are deleted
 * with it.
 */
#pragma once
// The campaign's fields, in their saved order.

#include "game/screens/ingame/ingame.hpp"

#include "game/logic/campaign/campaignstate.hpp"
#include "game/logic/campaign/worldofrealms.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/spells/experiencepot.hpp"

#include "simulation/variableholder.hpp"

#include <memory>

class VLGuiCampaignImpl
{
public:
    std::unique_ptr<VLLogGameData> pGameData;
    std::unique_ptr<VLLogCastOfCharacters> pCast;
    std::unique_ptr<VLLogScoreSheet> pScoreSheet;
    std::unique_ptr<VLLogExperiencePot> pExperiencePot;
    std::unique_ptr<VLLogWorldOfRealms> pRealms;
    std::unique_ptr<VLLogCampaignState> pCampaignState;
    // Members are destroyed in reverse order, so the battle goes before the score sheet, cast and
    // game data declared above it.
    std::unique_ptr<VLGuiIngame> pIngame;
    SimVariableHolder variables;
};
