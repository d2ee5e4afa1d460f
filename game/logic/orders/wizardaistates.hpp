#pragma once
// How the wizard AI's states are made: the one place that knows the state classes. The state
// machine asks here for its wander state and for each state of the race's AI profile.
//
//   kind         keyword        default  wizard may move  print
//   wander       "wander"       yes      yes              "Wander."
//   recuperate   "recuperate"   no       no               "Recuperate."
//   hunt enemy   "huntenemy"    no       yes              "HuntEnemy."
//   mana crisis  "manacrisis"   no       no               "ManaCrisis."

#include "game/data/aiprofile.hpp"

#include "containers/string.hpp"

#include <memory>

class VLLogAIStateI;
class VLLogWizard;
class VLPhysAIStateDefinition;

// The wander state of the wizard.
std::unique_ptr<VLLogAIStateI> createWanderAIState(VLLogWizard& wizard, const string& aiStateName);
// The state of the kind made from the profile's definition; null for WANDER or an unknown kind.
std::unique_ptr<VLLogAIStateI> createProfileAIState(VLPhysAIProfile::ValidState kind, VLLogWizard& wizard,
                                                    const string& aiStateName,
                                                    const VLPhysAIStateDefinition& definition);
// The tactics keyword of the kind: "wander", "recuperate", "huntenemy", "manacrisis"; "" else.
const char* aiStateKeyword(VLPhysAIProfile::ValidState kind);
