/*
 * Ties a timer condition to an action that ends the game through the message broker, and hands the
 * pair to the simulation manager as one rule.
 */
#include "game/screens/core/timedgameaction.hpp"

#include "game/screens/core/messagebroker.hpp"

#include "game/logic/scripting/victoryconditions.hpp"

#include "network/network.hpp"
#include "simulation/manager.hpp"

VLGuiActionEndTimedGame::VLGuiActionEndTimedGame(SimCondition* pCondition, bool enabled, VLGuiMessageBroker* pBroker)
    : SimAction(pCondition, enabled), pBroker_(pBroker)
{
}

VLGuiActionEndTimedGame* VLGuiActionEndTimedGame::create(SimCondition* pCondition, bool enabled,
                                                         VLGuiMessageBroker* pBroker)
{
    return new VLGuiActionEndTimedGame(pCondition, enabled, pBroker);
}

void VLGuiActionEndTimedGame::perform()
{
    // The host is asked for when the action performs, not when the rule is made, so other machines
    // can hold the same rule without effect.
    if (pBroker_ && NetNetwork::instance().isHost())
        pBroker_->endTimedGame();
}

void startMultiplayerTimedGame(VLGuiMessageBroker* pBroker, double seconds)
{
    SimCondition* pCondition = VLLogConditionNonWarpedTimer::create(string("MP_Timed_Game"), seconds);
    SimManager::instance().addAction(VLGuiActionEndTimedGame::create(pCondition, true, pBroker));
}
