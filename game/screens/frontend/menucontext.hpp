#pragma once
// VLGuiMenuContext: the screen context of a menu screen, which it owns. Its update asks the screen
// whether it has finished until it answers true, and then never again: the finished flag stays
// set. createNextContext reads the screen's exit code and what the context keeps of the screen,
// deletes the screen (its scaffold leaves the scaffold stack before the next screen builds its
// own) and builds the next context of the screen's table; an exit code the table lacks gives none.

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>

class VLGuiMenuScreen;

class VLGuiMenuContext : public GuiContext, public GuiUpdateResponder
{
public:
    ~VLGuiMenuContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() final;
    void update() override;

    // Null once createNextContext has deleted it.
    const VLGuiMenuScreen* screen() const { return pScreen_.get(); }

protected:
    explicit VLGuiMenuContext(std::unique_ptr<VLGuiMenuScreen> pScreen);

    // What the context keeps of the finished screen, taken just before the screen is deleted.
    virtual void takeFromScreen(const VLGuiMenuScreen& /*screen*/) {}
    // The next context by the screen's exit code; the caller owns it. Null for a code the table
    // lacks.
    virtual GuiContext* nextContext(int exitCode) = 0;
    // For a context whose screen uses what the context owns: the screen goes first.
    void deleteScreen();

private:
    std::unique_ptr<VLGuiMenuScreen> pScreen_;
    bool finished_ = false;
};

// The debug print of the front end's contexts and screens: the class name with " start", then
// with " end", and nothing between.
void vlGuiWriteBareDebug(std::ostream& out, std::string_view className);
