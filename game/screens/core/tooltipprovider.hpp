#pragma once
// VLGuiToolTipProvider: a screen that makes the tooltips of its widgets inherits it as a further
// base. Constructing one makes it the current provider; destroying any provider leaves none
// current, even when another provider still exists. A widget asked for its tooltip asks the
// current provider, when there is one, and owns what it returns.

#include "containers/countedptr.hpp"

#include <iosfwd>

class GuiCursorTarget;
class GuiToolTip;
class VLGuiToolTip;
class VLGuiToolTipOwner;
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

// The tooltip of a widget that has none of its own and keeps a raw pointer to the one it handed
// out: without one held, the current provider's for the widget beside the entity (none without a
// provider or an entity); the one held, owned by pOwner, in a new counted pointer, or an empty one.
CtlCountedPtr<GuiToolTip> vlGuiProvidedToolTip(VLGuiToolTip*& pToolTip, GuiCursorTarget* pWidget, W4dEntity* pEntity,
                                               VLGuiToolTipOwner* pOwner);
