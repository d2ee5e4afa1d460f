/*
 * Makes a list of owned children follow the state of the whole control. Changes of the disabled
 * state and of the focus go to the children first and to the compound hook last, so a derived
 * class finds its parts already told.
 */
#include "gui/compoundkeyhandler.hpp"

#include <algorithm>

GuiCompoundKeyHandler::GuiCompoundKeyHandler(GuiCommandGroup* pGroup) : GuiKeyHandler(pGroup) {}

GuiCompoundKeyHandler::GuiCompoundKeyHandler(GuiKeyHandlerNavigator* pNavigator) : GuiKeyHandler(pNavigator) {}

GuiCompoundKeyHandler::GuiCompoundKeyHandler(GuiCompoundKeyHandler* pParent) : GuiKeyHandler(pParent) {}

GuiCompoundKeyHandler::~GuiCompoundKeyHandler()
{
    // Has to run in this destructor body: each dying child calls back to unregister, and children_
    // must still exist then.
    deleteKeyHandlers();
}

void GuiCompoundKeyHandler::addKeyHandler(GuiKeyHandler* pChild)
{
    children_.push_back(pChild);
}

void GuiCompoundKeyHandler::removeKeyHandler(GuiKeyHandler* pChild)
{
    std::erase(children_, pChild);
}

bool GuiCompoundKeyHandler::containsKeyHandler(const GuiKeyHandler* pChild) const
{
    return std::find(children_.begin(), children_.end(), pChild) != children_.end();
}

void GuiCompoundKeyHandler::deleteKeyHandlers()
{
    // Each child's destructor takes it out of the list.
    while (!children_.empty())
        delete children_.front();
}

bool GuiCompoundKeyHandler::processChildKeyEvent(const DevKeyEvent& event, GuiKeyHandler* pChild)
{
    return pChild->processKeyEvent(event);
}

void GuiCompoundKeyHandler::disabledStateChanged(bool disabled)
{
    // A copy, because a child's hook may change the list during the loop.
    const std::vector<GuiKeyHandler*> children = children_;
    // A child disabled by itself is skipped, since the parent's change makes no difference to its
    // state.
    for (GuiKeyHandler* pChild : children)
        if (!pChild->isDisabledItself())
            pChild->disabledStateChanged(disabled);
    compoundDisabledStateChanged(disabled);
}

void GuiCompoundKeyHandler::gainedFocus()
{
    const std::vector<GuiKeyHandler*> children = children_;
    for (GuiKeyHandler* pChild : children)
        pChild->gainedFocus();
    compoundGainedFocus();
}

void GuiCompoundKeyHandler::lostFocus()
{
    const std::vector<GuiKeyHandler*> children = children_;
    for (GuiKeyHandler* pChild : children)
        pChild->lostFocus();
    compoundLostFocus();
}
