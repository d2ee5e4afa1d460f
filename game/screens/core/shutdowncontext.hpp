#pragma once
// VLGuiShutdownContext: the last screen context of every run. Its first update shuts the game
// GUI down; from then on it is finished, and as the terminal context it leaves the sequencer
// without a context, which ends the application. Later updates do nothing.

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>

class VLGuiShutdownContext : public GuiContext, public GuiUpdateResponder
{
public:
    VLGuiShutdownContext();
    ~VLGuiShutdownContext() override;

    bool isFinished() const override { return done_; }
    bool isTerminal() const override { return true; }
    GuiContext* createNextContext() override { return nullptr; }
    string name() const override { return "VLGuiShutdownContext"; }

    void update() override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiShutdownContext& context);

private:
    bool done_ = false;
};
