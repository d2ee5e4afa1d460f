#pragma once
// A widget's tooltip that it handed out to the toolkit and keeps a raw pointer to, valid until
// the tooltip tells the widget (its owner) that it was deleted.

#include "containers/countedptr.hpp"

class GuiCursorTarget;
class GuiToolTip;
class VLGuiScaffoldRootBase;
class VLGuiToolTip;
class VLGuiToolTipOwner;
class W4dEntity;

// The tooltip of a widget that has none of its own: without one held, the current provider's for
// the widget beside the entity (none without a provider); the one held, owned by pOwner, in a new
// counted pointer, or an empty one.
CtlCountedPtr<GuiToolTip> vlGuiProvidedToolTip(VLGuiToolTip*& pToolTip, GuiCursorTarget* pWidget, W4dEntity* pEntity,
                                               VLGuiToolTipOwner* pOwner);

// What a widget does with the tooltip it handed out when it goes, or when the model that the
// tooltip hangs under goes: the tooltip forgets the widget and moves under the root entity,
// keeping its place, so that it outlives the model; then the toolkit hides and releases the
// tooltip it shows, which deletes it unless someone else still holds it. pToolTip becomes null;
// it may be null already, and the toolkit's tooltip is hidden all the same.
void vlGuiLetGoOfToolTip(VLGuiToolTip*& pToolTip, const VLGuiScaffoldRootBase& root);
