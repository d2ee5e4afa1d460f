#pragma once
// The end of a multiplayer timed game. The multiplayer quick battle's loading context starts the
// rule when the players chose a timed game: "MP_Timed_Game", a timer of real play (standing still
// while the game is paused), bound to VLGuiActionEndTimedGame. Only the session host's action does
// anything: it pauses every player, sends every race's score and ends the game by the scores
// everywhere (VLGuiMessageBroker::endTimedGame); the others learn the end from its messages.
//
// The action registers no persistent class of its own: it is the kernel's "SimAction".

#include "simulation/action.hpp"

class SimCondition;
class VLGuiMessageBroker;

class VLGuiActionEndTimedGame : public SimAction
{
public:
    // The broker is not owned and outlives the action.
    static VLGuiActionEndTimedGame* create(SimCondition* pCondition, bool enabled, VLGuiMessageBroker* pBroker);

protected:
    void perform() override;

private:
    VLGuiActionEndTimedGame(SimCondition* pCondition, bool enabled, VLGuiMessageBroker* pBroker);

    VLGuiMessageBroker* pBroker_;
};

// The rule, enabled, handed to the simulation manager: due seconds of real play from now.
void startMultiplayerTimedGame(VLGuiMessageBroker* pBroker, double seconds);
