#pragma once
// VLGuiStartupContext: the first screen context. Building it is the system start-up: the scene
// graph's persistent classes are registered, the axis conventions read, the renderer's classes
// registered and the game GUI manager starts (Startup). It is finished at once: the preload
// context follows.

#include "gui/context.hpp"

#include <iosfwd>

class VLGuiStartupContext : public GuiContext
{
public:
    VLGuiStartupContext();
    ~VLGuiStartupContext() override;

    bool isFinished() const override { return true; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiStartupContext"; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiStartupContext& context);
};
