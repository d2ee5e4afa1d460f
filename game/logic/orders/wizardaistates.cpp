#include "game/logic/orders/wizardaistates.hpp"

#include "game/logic/orders/wizardaistate.hpp"

#include <ostream>

namespace
{
// The states' own steps are still to come: until then a state casts through the base's cast
// step and does nothing of its own.
class WanderAIState final : public VLLogAIStateI
{
public:
    WanderAIState(VLLogWizard& wizard, const string& aiStateName)
        : VLLogAIStateI(wizard, aiStateName, aiStateKeyword(VLPhysAIProfile::WANDER))
    {
    }
    bool allowsWizardToMove() const override { return true; }
    bool isDefault() const override { return true; }
    void print(std::ostream& out) const override
    {
        out << "Wander." << std::endl;
        printBase(out);
    }

protected:
    void doThink() override {}
};

class ProfileAIState final : public VLLogProfileAIStateI
{
public:
    ProfileAIState(VLPhysAIProfile::ValidState kind, VLLogWizard& wizard, const string& aiStateName,
                   const VLPhysAIStateDefinition& definition)
        : VLLogProfileAIStateI(wizard, aiStateName, aiStateKeyword(kind), definition), kind_(kind)
    {
    }
    bool allowsWizardToMove() const override { return kind_ == VLPhysAIProfile::HUNT_ENEMY; }
    void print(std::ostream& out) const override
    {
        static constexpr const char* names[] = {"Wander.", "Recuperate.", "HuntEnemy.", "ManaCrisis."};
        out << names[kind_] << std::endl;
        printProfileBase(out);
    }

protected:
    void doThink() override {}

private:
    VLPhysAIProfile::ValidState kind_;
};
} // namespace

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
    default:
        return "";
    }
}

std::unique_ptr<VLLogAIStateI> createWanderAIState(VLLogWizard& wizard, const string& aiStateName)
{
    return std::make_unique<WanderAIState>(wizard, aiStateName);
}

std::unique_ptr<VLLogAIStateI> createProfileAIState(VLPhysAIProfile::ValidState kind, VLLogWizard& wizard,
                                                    const string& aiStateName,
                                                    const VLPhysAIStateDefinition& definition)
{
    switch (kind)
    {
    case VLPhysAIProfile::RECUPERATE:
    case VLPhysAIProfile::HUNT_ENEMY:
    case VLPhysAIProfile::MANA_CRISIS:
        return std::make_unique<ProfileAIState>(kind, wizard, aiStateName, definition);
    default:
        return nullptr;
    }
}
