#pragma once
// What a widget does with the tooltip it handed out when it goes, or when the model that the
// tooltip hangs under goes: the tooltip forgets the widget and moves under the root entity,
// keeping its place, so that it outlives the model; then the toolkit hides and releases the
// tooltip it shows, which deletes it unless someone else still holds it.

class VLGuiScaffoldRootBase;
class VLGuiToolTip;

// pToolTip becomes null; it may be null already, and the toolkit's tooltip is hidden all the same.
void vlGuiLetGoOfToolTip(VLGuiToolTip*& pToolTip, const VLGuiScaffoldRootBase& root);
