/*
 * Ties each profile state kind to its tactics keyword and to the concrete class made for it,
 * returning the new state as a base pointer that the caller owns. The wander state has a factory
 * of its own because it needs no profile definition, so a wizard whose race has no profile can
 * still have one.
 */
#include "game/logic/orders/wizardaistates.hpp"

#include "game/logic/orders/huntenemyaistate.hpp"
#include "game/logic/orders/manacrisisaistate.hpp"
#include "game/logic/orders/recuperateaistate.hpp"
#include "game/logic/orders/wanderaistate.hpp"
#include "game/logic/orders/wizardaistate.hpp"

#include <ostream>

const char* aiStateKeyword(VLPhysAIProfile::ValidState kind)
{
    switch (kind)
    {
    case VLPhysAIProfile::WANDER:
        return "wander";
    case VLPhysAIProfile::RECUPERATE:
        return "recuperate";
    case VLPhysAIProfile::HUNT_ENEMY:
        return "huntenemy";
    case VLPhysAIProfile::MANA_CRISIS:
        return "manacrisis";
    // An empty keyword makes the state base collect no tactics.
    default:
        return "";
    }
}

std::unique_ptr<VLLogAIStateI> createWanderAIState(VLLogWizard& wizard, const string& aiStateName)
{
    return std::make_unique<VLLogWanderAIState>(wizard, aiStateName);
}

std::unique_ptr<VLLogAIStateI> createProfileAIState(VLPhysAIProfile::ValidState kind, VLLogWizard& wizard,
                                                    const string& aiStateName,
                                                    const VLPhysAIStateDefinition& definition)
{
    switch (kind)
    {
    case VLPhysAIProfile::RECUPERATE:
        return std::make_unique<VLLogRecuperateAIState>(wizard, aiStateName, definition);
    case VLPhysAIProfile::HUNT_ENEMY:
        return std::make_unique<VLLogHuntEnemyAIState>(wizard, aiStateName, definition);
    case VLPhysAIProfile::MANA_CRISIS:
        return std::make_unique<VLLogManaCrisisAIState>(wizard, aiStateName, definition);
    // The state machine skips a null result, so a kind without a case here adds no state.
    default:
        return nullptr;
    }
}
