#pragma once
// W4dTimedAttachments: The models an entity shows for a while at its attachment points.
// Entities hold none yet; the class gains its contents with the code that makes one.

class W4dTimedAttachments
{
public:
    virtual ~W4dTimedAttachments() = default;
};
