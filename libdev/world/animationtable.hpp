#pragma once
// W4dAnimationTable: An entity's table of named animations, shared between a prototype and its copies.
// Entities hold none yet; the class gains its contents with the code that makes one.

class W4dAnimationTable
{
public:
    virtual ~W4dAnimationTable() = default;
};
