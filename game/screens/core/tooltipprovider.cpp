/*
 * Keeps one pointer for the whole program to the provider made last, and turns a widget's request
 * into a counted tooltip. The first successful request stores the new tooltip in the widget's raw
 * pointer; later ones wrap that same object until the pointer is cleared.
 */
#include "game/screens/core/tooltipprovider.hpp"

#include "game/screens/core/tooltip.hpp"

#include "base/debugprint.hpp"

#include <cassert>
#include <ostream>

namespace
{
// Main thread only.
VLGuiToolTipProvider* pCurrentProvider = nullptr;
} // namespace

VLGuiToolTipProvider::VLGuiToolTipProvider()
{
    pCurrentProvider = this;
}

VLGuiToolTipProvider::~VLGuiToolTipProvider()
{
    pCurrentProvider = nullptr;
}

bool VLGuiToolTipProvider::exists()
{
    return pCurrentProvider != nullptr;
}

VLGuiToolTipProvider& VLGuiToolTipProvider::current()
{
    assert(pCurrentProvider != nullptr);
    return *pCurrentProvider;
}

std::ostream& operator<<(std::ostream& out, const VLGuiToolTipProvider& provider)
{
    baseWriteDebugStart(out, "VLGuiToolTipProvider", &provider);
    out << "current " << (pCurrentProvider == &provider) << std::endl;
    baseWriteDebugEnd(out, "VLGuiToolTipProvider", &provider);
    return out;
}

CtlCountedPtr<GuiToolTip> vlGuiProvidedToolTip(VLGuiToolTip*& pToolTip, GuiCursorTarget* pWidget, W4dEntity* pEntity,
                                               VLGuiToolTipOwner* pOwner)
{
    // A held tooltip comes first, so the provider is not asked again while the widget's pointer is
    // set.
    if (!pToolTip && pEntity && VLGuiToolTipProvider::exists())
        pToolTip = VLGuiToolTipProvider::current().createToolTip(pWidget, pEntity);
    if (!pToolTip)
        return CtlCountedPtr<GuiToolTip>();
    // Without an owner the tooltip's destructor would tell nobody, and the widget's raw pointer
    // would dangle.
    pToolTip->setOwner(pOwner);
    return CtlCountedPtr<GuiToolTip>(pToolTip);
}
