#pragma once
// VLGuiToolTipProvider: a screen that makes the tooltips of its widgets inherits it as a further
// base. Constructing one makes it the current provider; destroying any provider leaves none
// current, even when another provider still exists. A widget asked for its tooltip asks the
// current provider, when there is one, and owns what it returns.

#include <iosfwd>

class GuiCursorTarget;
class VLGuiToolTip;
class W4dEntity;

class VLGuiToolTipProvider
{
public:
    VLGuiToolTipProvider();
    virtual ~VLGuiToolTipProvider();
    VLGuiToolTipProvider(const VLGuiToolTipProvider&) = delete;
    VLGuiToolTipProvider& operator=(const VLGuiToolTipProvider&) = delete;

    // A new tooltip for the asking widget and the entity of its model, or null; the caller owns it.
    virtual VLGuiToolTip* createToolTip(GuiCursorTarget* pWidget, W4dEntity* pEntity) = 0;

    static bool exists();
    // Only while exists() is true.
    static VLGuiToolTipProvider& current();

    friend std::ostream& operator<<(std::ostream& out, const VLGuiToolTipProvider& provider);
};
