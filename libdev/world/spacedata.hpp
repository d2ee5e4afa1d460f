#pragma once
// W4dSpaceData: A model's navigation space items, shared between copies.
// Entities hold none yet; the class gains its contents with the code that makes one.

class W4dSpaceData
{
public:
    virtual ~W4dSpaceData() = default;
};
