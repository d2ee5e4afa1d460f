#pragma once
// GuiDragHandler: installed on a command group while something is dragged; it gets all input first
// and follows the cursor. The group does not own it.

#include "containers/string.hpp"

class DevKeyEvent;
class DevCharEvent;
class GuiCursor;

class GuiDragHandler
{
public:
    virtual ~GuiDragHandler() = default;
    virtual bool processKeyEvent(const DevKeyEvent& event) = 0;
    virtual bool processCharEvent(const DevCharEvent& event) = 0;
    virtual void cursorMoved(const GuiCursor& cursor) = 0;
    virtual string name() const { return "GuiDragHandler"; }
};
