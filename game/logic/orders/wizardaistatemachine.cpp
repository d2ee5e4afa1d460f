/*
 * Decides which AI state runs a wizard's step, and hands that step to it. pCurrentState_ owns
 * nothing: it points at the wander state or at an entry of states_, and the other methods use it
 * without a null check, so setProfile has to leave it valid. Control runs from step through
 * leaveIfFinished and chooseState to the state's own think, and the mana and movement queries
 * simply ask whichever state is current.
 */
#include "game/logic/orders/wizardaistatemachine.hpp"

#include "game/logic/orders/wizardaistate.hpp"
#include "game/logic/orders/wizardaistates.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/aiprofile.hpp"
#include "game/data/aistatedefinition.hpp"
#include "maths/basicrandom.hpp"

#include <ostream>

VLLogWizardAIStateMachine::VLLogWizardAIStateMachine(VLLogWizard& wizard, const VLPhysAIProfile* pProfile,
                                                     const string& aiStateName)
    : pWizard_(&wizard), aiStateName_(aiStateName)
{
    states_.reserve(4);
    setProfile(pProfile);
}

VLLogWizardAIStateMachine::~VLLogWizardAIStateMachine() = default;

void VLLogWizardAIStateMachine::setProfile(const VLPhysAIProfile* pProfile)
{
    pProfile_ = pProfile;
    // Cleared before the states are destroyed, since it may point at one of them.
    pCurrentState_ = nullptr;
    states_.clear();

    // Made only on the first call and kept through later ones, so a profile change destroys only
    // the states in states_.
    if (!pWanderState_)
    {
        pWanderState_ = createWanderAIState(*pWizard_, aiStateName_);
        if (pProfile && pProfile->hasState(VLPhysAIProfile::WANDER))
            pWanderState_->setMinimumManaRatio(pProfile->state(VLPhysAIProfile::WANDER)->minimumManaRatio());
    }
    // Set before the null profile returns, so a machine without a profile still has a state to
    // run.
    pCurrentState_ = pWanderState_.get();

    if (pProfile == nullptr)
        return;
    for (const VLPhysAIProfile::ValidState kind :
         {VLPhysAIProfile::RECUPERATE, VLPhysAIProfile::HUNT_ENEMY, VLPhysAIProfile::MANA_CRISIS})
    {
        const VLPhysAIStateDefinition* pDefinition = pProfile->state(kind);
        if (!pProfile->hasState(kind) || pDefinition == nullptr)
            continue;
        std::unique_ptr<VLLogAIStateI> pState = createProfileAIState(kind, *pWizard_, aiStateName_, *pDefinition);
        if (!pState)
            continue;
        pState->setMinimumManaRatio(pDefinition->minimumManaRatio());
        states_.push_back(std::move(pState));
    }
}

void VLLogWizardAIStateMachine::step()
{
    const VLPhysAIProfile* pProfile = VLLogScenario::instance().race(pWizard_->race()).aiProfile();
    if (pProfile != pProfile_)
        setProfile(pProfile);

    // Leaving comes before choosing: a finished state falls back to the default here, which lets
    // chooseState run in this same step, so a wizard can go from one profile state straight to
    // another.
    if (!pCurrentState_->isDefault())
        leaveIfFinished();

    // A state with finish requirements holds the wizard until they are met; one without them can
    // be replaced at any step.
    if (pCurrentState_->isDefault() || !pCurrentState_->hasFinishRequirementConditions() ||
        pCurrentState_->finishRequirementConditionsMet())
        chooseState();

    pCurrentState_->think();
}

void VLLogWizardAIStateMachine::leaveIfFinished()
{
    // An empty condition list counts as not met, so a state without finish conditions is left only
    // through chooseState.
    if (pCurrentState_->finishTriggeringConditionsMet())
        pCurrentState_ = pWanderState_.get();
}

void VLLogWizardAIStateMachine::chooseState()
{
    std::vector<VLLogAIStateI*> pending;
    std::vector<VLLogAIStateI*> others;
    for (const std::unique_ptr<VLLogAIStateI>& pState : states_)
    {
        // A state without start conditions is never picked, again because an empty list is not
        // met.
        if (pState.get() == pCurrentState_ || !pState->startTriggeringConditionsMet())
            continue;
        if (pState->hasFinishRequirementConditions() && !pState->finishRequirementConditionsMet())
            pending.push_back(pState.get());
        else
            others.push_back(pState.get());
    }
    // States whose finish requirements are still unmet take precedence; the others are drawn from
    // only when no such state is ready to start.
    const std::vector<VLLogAIStateI*>& group = pending.empty() ? others : pending;
    if (group.empty())
        return;
    // Multiplies before dividing, as the integer quotient of draw and range would lose the
    // fraction. With 3 candidates, a draw of half the range gives index 1.
    const std::size_t index =
        group.size() * static_cast<std::size_t>(random().next()) / static_cast<std::size_t>(MexBasicRandom::range());
    pCurrentState_ = group[index];
}

bool VLLogWizardAIStateMachine::enforcesMinimumManaRatio() const
{
    return pCurrentState_->enforcesMinimumManaRatio();
}

double VLLogWizardAIStateMachine::minimumManaRatio() const
{
    return pCurrentState_->minimumManaRatio();
}

bool VLLogWizardAIStateMachine::allowsWizardToMove() const
{
    return pCurrentState_->allowsWizardToMove();
}

MexBasicRandom& VLLogWizardAIStateMachine::random()
{
    static MexBasicRandom generator;
    return generator;
}

void VLLogWizardAIStateMachine::seedRandom(int seed)
{
    // Replaces the one shared generator, so the choices of all machines follow from the new seed.
    random() = MexBasicRandom(seed);
}

std::ostream& operator<<(std::ostream& out, const VLLogWizardAIStateMachine& machine)
{
    out << "AI FSM : (id " << machine.pWizard_->clientData() << ") : profile ";
    if (machine.pProfile_)
        out << *machine.pProfile_;
    out << std::endl << "Active state " << *machine.pCurrentState_;
    return out;
}
