/*
 * Keeps the navigator's handlers in a closed ring by splicing each new one in between the last and
 * the first. It relies on the new handler already being the last in the list when keyHandlerAdded
 * runs.
 */
#include "gui/autotabnavigator.hpp"

namespace
{
constexpr std::int32_t NEXT = 1;
constexpr std::int32_t PREVIOUS = 2;
} // namespace

GuiAutoTabNavigator::GuiAutoTabNavigator(GuiCommandGroup* pGroup) : GuiKeyHandlerNavigator(pGroup) {}

GuiAutoTabNavigator::GuiAutoTabNavigator(GuiKeyHandlerNavigator* pNavigator) : GuiKeyHandlerNavigator(pNavigator) {}

GuiAutoTabNavigator::~GuiAutoTabNavigator() = default;

void GuiAutoTabNavigator::keyHandlerAdded(GuiKeyHandler* pHandler)
{
    const std::vector<GuiKeyHandler*>& handlers = keyHandlers();
    // A lone handler gets no links; the second finds the first as both neighbours.
    if (handlers.size() < 2)
        return;
    GuiKeyHandler* pFirst = handlers.front();
    GuiKeyHandler* pPrevious = handlers[handlers.size() - 2];
    // Redirecting a link of the same command and source keeps one ring.
    addCommandLink(PREVIOUS, pFirst, pHandler);
    addCommandLink(NEXT, pHandler, pFirst);
    addCommandLink(PREVIOUS, pHandler, pPrevious);
    // After A and B, adding C turns B's next from A to C, with C's next being A.
    addCommandLink(NEXT, pPrevious, pHandler);
}
