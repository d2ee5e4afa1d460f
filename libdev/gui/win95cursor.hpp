#pragma once
// GuiWin95Cursor: the cursor that follows the mouse (DevMouse, client-window pixels).

#include "gui/cursor.hpp"

class GuiWin95Cursor final : public GuiCursor
{
public:
    // Reads the (recorded) mouse position.
    void update() override;
};
