/*
 * Keeps the selection of a radio group as one pointer, null when nothing is selected, and tells
 * the buttons and the derived group about each change. The pointer is updated before any hook
 * runs, so hooks that ask the group see the new state.
 */
#include "gui/radiobuttongroup.hpp"

#include "gui/radiobutton.hpp"

#include <ostream>

class GuiRadioButtonGroupImpl
{
public:
    GuiRadioButtonGroupImpl(GuiCommandGroup* pGroup, bool deselectAllowed)
        : pGroup(pGroup), deselectAllowed(deselectAllowed)
    {
    }

    GuiRadioButton* pSelected = nullptr;
    GuiCommandGroup* pGroup;
    bool deselectAllowed;
};

GuiRadioButtonGroup::GuiRadioButtonGroup(GuiCommandGroup* pGroup, int mode)
    : pImpl_(std::make_unique<GuiRadioButtonGroupImpl>(pGroup, mode == 1))
{
}

GuiRadioButtonGroup::~GuiRadioButtonGroup() = default;

bool GuiRadioButtonGroup::hasSelected() const
{
    return pImpl_->pSelected != nullptr;
}

GuiRadioButton* GuiRadioButtonGroup::selected() const
{
    return pImpl_->pSelected;
}

bool GuiRadioButtonGroup::allowsDeselect() const
{
    return pImpl_->deselectAllowed;
}

GuiCommandGroup& GuiRadioButtonGroup::commandGroup() const
{
    return *pImpl_->pGroup;
}

void GuiRadioButtonGroup::select(GuiRadioButton* pButton)
{
    GuiRadioButton* pPrevious = pImpl_->pSelected;
    if (pPrevious == pButton)
        return;
    // Stored before the old button is told, so deselect takes its branch for an unselected button
    // and neither clears the new selection nor calls selectionCleared. With A selected, select(B)
    // gives A's radioDeselected, B's radioSelected, then selectionChanged.
    pImpl_->pSelected = pButton;
    if (pPrevious)
        deselect(pPrevious);
    pButton->radioSelected();
    selectionChanged();
}

void GuiRadioButtonGroup::deselect(GuiRadioButton* pButton)
{
    if (pImpl_->pSelected != pButton)
    {
        pButton->radioDeselected();
        return;
    }
    pImpl_->pSelected = nullptr;
    pButton->radioDeselected();
    selectionCleared();
}

void GuiRadioButtonGroup::buttonAdded(GuiRadioButton*) {}

void GuiRadioButtonGroup::buttonRemoved(GuiRadioButton* pButton)
{
    if (pImpl_->pSelected != pButton)
        return;
    // Cleared before the hook so that selectionCleared cannot reach the button being destroyed
    // through selected().
    pImpl_->pSelected = nullptr;
    selectionCleared();
}

std::ostream& operator<<(std::ostream& out, const GuiRadioButtonGroup& group)
{
    return out << "GuiRadioButtonGroup" << (group.allowsDeselect() ? " deselect allowed" : "")
               << (group.hasSelected() ? " selected " : " nothing selected")
               << (group.hasSelected() ? std::string(group.selected()->name().view()) : std::string());
}
