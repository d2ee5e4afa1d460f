/*
 * Carries a menu screen from its finish to the next context: update latches the finish, and
 * createNextContext reads the screen, deletes it and builds the successor.
 */
#include "game/screens/frontend/menucontext.hpp"

#include "game/screens/frontend/menuscreen.hpp"

#include <ostream>

VLGuiMenuContext::VLGuiMenuContext(std::unique_ptr<VLGuiMenuScreen> pScreen) : pScreen_(std::move(pScreen)) {}

VLGuiMenuContext::~VLGuiMenuContext() = default;

void VLGuiMenuContext::deleteScreen()
{
    pScreen_.reset();
}

void VLGuiMenuContext::update()
{
    if (!finished_ && pScreen_ && pScreen_->isFinished())
        finished_ = true;
}

GuiContext* VLGuiMenuContext::createNextContext()
{
    // The screen is gone after the first call, so a second call gives null instead of a second
    // successor.
    if (!pScreen_)
        return nullptr;
    const int exitCode = pScreen_->exitCode();
    takeFromScreen(*pScreen_);
    pScreen_.reset();
    return nextContext(exitCode);
}

void vlGuiWriteBareDebug(std::ostream& out, std::string_view className)
{
    out << className << " start" << std::endl << className << " end" << std::endl;
}
