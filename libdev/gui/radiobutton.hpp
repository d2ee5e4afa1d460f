#pragma once
// GuiRadioButton: a button of a GuiRadioButtonGroup. Its click selects it, or deselects it when it is
// selected and the group allows that, and then gives it the focus.

#include "gui/button.hpp"

class GuiRadioButtonGroup;
class GuiRadioButtonImpl;

class GuiRadioButton : public GuiButton
{
public:
    // Each builds the button on its owner, then joins the radio group.
    GuiRadioButton(GuiCommandGroup* pGroup, GuiRadioButtonGroup* pRadioGroup);
    GuiRadioButton(GuiKeyHandlerNavigator* pNavigator, GuiRadioButtonGroup* pRadioGroup);
    GuiRadioButton(GuiCompoundKeyHandler* pParent, GuiRadioButtonGroup* pRadioGroup);
    // Leaves the radio group.
    ~GuiRadioButton() override;

    string name() const override { return "GuiRadioButton"; }

    // The group's select or deselect of this button.
    void setSelected(bool selected);
    bool isSelected() const;
    GuiRadioButtonGroup& radioGroup() const;

protected:
    friend class GuiRadioButtonGroup;

    void clicked() override;

    virtual void radioSelected() {}
    virtual void radioDeselected() {}

private:
    std::unique_ptr<GuiRadioButtonImpl> pImpl_;
};
