#pragma once
// VLGuiQuickBattleMenuContext: the context of the quick battle menu. Next, by the menu's exit
// code: 0 the set-up of a quick battle on this machine, 1 the multiplayer set-up's connection type
// menu, 2 the main menu.

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>

class VLGuiQuickBattleMenuContext : public VLGuiMenuContext
{
public:
    VLGuiQuickBattleMenuContext();
    ~VLGuiQuickBattleMenuContext() override;

    string name() const override { return "VLGuiQuickBattleMenuContext"; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQuickBattleMenuContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;
};
