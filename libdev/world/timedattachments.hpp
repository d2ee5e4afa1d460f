#pragma once
// W4dTimedAttachments: the models an entity shows for a while at its attachment points. The root's
// register sweeps every tracker of its tree; the attachments themselves come with their own code.

class W4dEntity;

class W4dTimedAttachments
{
public:
    virtual ~W4dTimedAttachments() = default;
    // Expires entries; true when none is left.
    virtual bool update() = 0;
    // The entity that holds the tracker.
    virtual W4dEntity& owner() const = 0;
};
