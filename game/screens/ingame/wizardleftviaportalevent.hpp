#pragma once
// VLGuiPCWizardLeftViaPortalEvent: the event of the kernel's diary that, once the local wizard's
// walk through an exit portal has taken its time, raises the battle's left-via-portal flag. The
// battle forgets it when torn down first, so a late event finds no battle and does nothing.

#include "simulation/discreteevent.hpp"

class VLGuiIngame;

class VLGuiPCWizardLeftViaPortalEvent : public SimDiscreteEvent
{
public:
    VLGuiPCWizardLeftViaPortalEvent(double time, VLGuiIngame* pBattle) : SimDiscreteEvent(time), pBattle_(pBattle) {}

    void execute() override;
    void forgetBattle() { pBattle_ = nullptr; }

private:
    VLGuiIngame* pBattle_;
};
