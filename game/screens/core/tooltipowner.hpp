#pragma once
// VLGuiToolTipOwner: the link through which a widget learns that its tooltip was deleted. The
// widget keeps a raw pointer to the tooltip it handed out; the tooltip's destructor calls
// toolTipDeleted on its owner, which forgets that pointer.

class VLGuiToolTipOwner
{
public:
    virtual ~VLGuiToolTipOwner() = default;

    // Called once by the owned tooltip's destructor.
    virtual void toolTipDeleted() = 0;
};
