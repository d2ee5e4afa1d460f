#pragma once
// VLGuiPCWizardLeftViaPortalEvent: the event of the kernel's diary that, once the local wizard's
// walk through an exit portal has taken its time, raises the battle's left-via-portal flag. The
// battle forgets it when torn down first, so a late event finds no battle and does nothing.
//
// Saved as its SimDiscreteEvent part (its time) only; a read event takes the restored battle.

#include "simulation/discreteevent.hpp"

#include "persistence/persistence.hpp"

#include <iosfwd>

class VLGuiIngame;

class VLGuiPCWizardLeftViaPortalEvent : public SimDiscreteEvent
{
public:
    using PerBase = SimDiscreteEvent;

    VLGuiPCWizardLeftViaPortalEvent(double time, VLGuiIngame* pBattle) : SimDiscreteEvent(time), pBattle_(pBattle) {}
    explicit VLGuiPCWizardLeftViaPortalEvent(PerConstructor) : SimDiscreteEvent(PerConstructor{}) {}

    void execute() override;
    void print(std::ostream&) const override {}
    void forgetBattle() { pBattle_ = nullptr; }
    VLGuiIngame* battle() const { return pBattle_; }

    static const char* perClassName() { return "VLGuiPCWizardLeftViaPortalEvent"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLGuiPCWizardLeftViaPortalEvent& event);
    friend void perRead(PerIstream& in, VLGuiPCWizardLeftViaPortalEvent& event);

private:
    VLGuiIngame* pBattle_ = nullptr;
};
