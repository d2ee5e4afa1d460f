#pragma once
// GuiCursorListener: told of the cursor every frame by the active command group, which owns it.

#include "containers/string.hpp"

class GuiCursor;

class GuiCursorListener
{
public:
    virtual ~GuiCursorListener() = default;
    virtual void cursorUpdated(const GuiCursor& cursor) = 0;
    virtual string name() const { return "GuiCursorListener"; }
};
