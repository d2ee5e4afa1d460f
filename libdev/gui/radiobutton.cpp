/*
 * Forwards a radio button's selection to its group. The button keeps no selected flag: it is
 * selected exactly while the group's pointer names it, so a click asks the group first and then
 * tells it what to change.
 */
#include "gui/radiobutton.hpp"

#include "gui/radiobuttongroup.hpp"

class GuiRadioButtonImpl
{
public:
    explicit GuiRadioButtonImpl(GuiRadioButtonGroup* pGroup) : pGroup(pGroup) {}
    GuiRadioButtonGroup* pGroup;
};

GuiRadioButton::GuiRadioButton(GuiCommandGroup* pGroup, GuiRadioButtonGroup* pRadioGroup)
    : GuiButton(pGroup), pImpl_(std::make_unique<GuiRadioButtonImpl>(pRadioGroup))
{
    pImpl_->pGroup->buttonAdded(this);
}

GuiRadioButton::GuiRadioButton(GuiKeyHandlerNavigator* pNavigator, GuiRadioButtonGroup* pRadioGroup)
    : GuiButton(pNavigator), pImpl_(std::make_unique<GuiRadioButtonImpl>(pRadioGroup))
{
    pImpl_->pGroup->buttonAdded(this);
}

GuiRadioButton::GuiRadioButton(GuiCompoundKeyHandler* pParent, GuiRadioButtonGroup* pRadioGroup)
    : GuiButton(pParent), pImpl_(std::make_unique<GuiRadioButtonImpl>(pRadioGroup))
{
    pImpl_->pGroup->buttonAdded(this);
}

GuiRadioButton::~GuiRadioButton()
{
    // The derived part is already destroyed here, so a hook on this button would miss its
    // override; the group calls none in buttonRemoved.
    pImpl_->pGroup->buttonRemoved(this);
}

void GuiRadioButton::setSelected(bool selected)
{
    if (selected)
        pImpl_->pGroup->select(this);
    else
        pImpl_->pGroup->deselect(this);
}

bool GuiRadioButton::isSelected() const
{
    return pImpl_->pGroup->selected() == this;
}

GuiRadioButtonGroup& GuiRadioButton::radioGroup() const
{
    return *pImpl_->pGroup;
}

void GuiRadioButton::clicked()
{
    // A selected button whose group forbids deselecting takes neither branch and only gains the
    // focus.
    if (!isSelected())
        setSelected(true);
    else if (pImpl_->pGroup->allowsDeselect())
        setSelected(false);
    // The selection hooks have already run and the button is used again here, so they must not
    // delete it.
    if (!hasFocus())
        gainFocus();
}
