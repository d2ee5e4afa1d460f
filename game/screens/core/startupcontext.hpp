#pragma once
// VLGuiStartupContext: the first screen context. Building it is the system start-up: the scene
// graph's persistent classes are registered, the axis conventions read, the renderer's classes
// registered, the game GUI manager starts (Startup) and the material overlay checks the device.
//
// Its successor, the preload context, is not part of the game yet: until it is, the start-up
// context stays the current one (it never reports itself finished), so the game runs its frames
// on the start-up display.

#include "gui/context.hpp"

#include <iosfwd>

class VLGuiStartupContext : public GuiContext
{
public:
    VLGuiStartupContext();
    ~VLGuiStartupContext() override;

    bool isFinished() const override { return false; }
    bool isTerminal() const override { return false; }
    // Not reached while the context never finishes.
    GuiContext* createNextContext() override { return nullptr; }
    string name() const override { return "VLGuiStartupContext"; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiStartupContext& context);
};
