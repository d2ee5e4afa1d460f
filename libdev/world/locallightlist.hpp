#pragma once
// W4dLocalLightList: The lights that an entity's or a domain's subtree carries.
// Entities hold none yet; the class gains its contents with the code that makes one.

class W4dLocalLightList
{
public:
    virtual ~W4dLocalLightList() = default;
};
