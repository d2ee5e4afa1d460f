/*
 * Runs the GUI manager's shutdown from the first update and keeps a flag that guards against a
 * second one.
 */
#include "game/screens/core/shutdowncontext.hpp"

#include "game/screens/core/guimanager.hpp"

#include "base/debugprint.hpp"

#include <ostream>

VLGuiShutdownContext::VLGuiShutdownContext() = default;

VLGuiShutdownContext::~VLGuiShutdownContext() = default;

void VLGuiShutdownContext::update()
{
    if (done_)
        return;
    VLGuiManager::instance().shutdown();
    // Set after the shutdown returns, so the context is not finished while it runs.
    done_ = true;
}

std::ostream& operator<<(std::ostream& out, const VLGuiShutdownContext& context)
{
    baseWriteDebugStart(out, "VLGuiShutdownContext", &context);
    out << "done " << context.done_ << std::endl;
    baseWriteDebugEnd(out, "VLGuiShutdownContext", &context);
    return out;
}
