#pragma once
// GuiAutoTabNavigator: a navigator whose handlers form one ring in the order they were made: command 1
// of the "GuiKeyHandlerNavigator" translator moves the focus to the next handler, command 2 to the
// previous one, the last one's next being the first.

#include "gui/keyhandlernavigator.hpp"

class GuiAutoTabNavigator : public GuiKeyHandlerNavigator
{
public:
    explicit GuiAutoTabNavigator(GuiCommandGroup* pGroup);
    explicit GuiAutoTabNavigator(GuiKeyHandlerNavigator* pNavigator);
    ~GuiAutoTabNavigator() override;

protected:
    // Links the new handler between the one made before it and the first.
    void keyHandlerAdded(GuiKeyHandler* pHandler) override;
};
