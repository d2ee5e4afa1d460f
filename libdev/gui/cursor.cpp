/*
 * Copies the mouse device's position into the cursor as floats at each update, while the base
 * cursor answers false to every key event.
 */
#include "gui/cursor.hpp"
#include "gui/win95cursor.hpp"

#include "devices/mouse.hpp"

#include <ostream>

bool GuiCursor::processKeyEvent(const DevKeyEvent&)
{
    return false;
}

void GuiWin95Cursor::update()
{
    const DevMouse::Position mouse = DevMouse::instance().position();
    position(static_cast<float>(mouse.x), static_cast<float>(mouse.y));
}

std::ostream& operator<<(std::ostream& out, const GuiCursor& cursor)
{
    return out << "GuiCursor (" << cursor.position().x << ", " << cursor.position().y << ")";
}
