#pragma once
// VLGuiToggleButton: a push button shown as a model whose texture follows the button's state:
// "Tex_Pressed" while it is pressed, else "Tex_Cursor_Over" while the pointer is on it, else
// "Tex_Normal", each the first value of its model item's property in a white material over the
// whole model (a property the item lacks gives a white material and a warning naming the item).
// The button shows nothing until the screen gives it a model item; the screen may give another at
// any time (an on and an off look). Its listeners are told of each click, in the order they were
// added.
//
// While a tooltip provider is current, a button with a model asked for its tooltip asks the
// provider for one beside its model and hands it out; the tooltip tells the button when it is
// deleted. A new model hides the tooltip first; a button destroyed while its tooltip is out
// leaves a tooltip that no longer knows it.

#include "game/screens/core/notifyingwidget.hpp"
#include "game/screens/core/tooltipowner.hpp"

#include "gui/pushbutton.hpp"

#include <iosfwd>
#include <memory>

class MexTransform3d;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiToggleButtonImpl;
class W4dEntity;

class VLGuiToggleButton : public GuiPushButton, public VLGuiNotifyingWidget, public VLGuiToolTipOwner
{
public:
    // On the scaffold's navigator; its models stand under the scaffold root's entity at the
    // placement.
    VLGuiToggleButton(const MexTransform3d& placement, VLGuiDialogScaffold& scaffold);
    // A tooltip still out forgets the button; then the picking, the model and the materials go.
    ~VLGuiToggleButton() override;

    string name() const override { return "VLGuiToggleButton"; }

    // The model and the three looks of the item, in place of those before.
    void setModel(const VLGuiDialogItemData& item);
    // Null before the first setModel.
    W4dEntity* model() const;

    void addListener(VLGuiWidgetListener* pListener) override;
    void removeListener(VLGuiWidgetListener* pListener) override;

    CtlCountedPtr<GuiToolTip> toolTip() override;
    void toolTipDeleted() override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiToggleButton& button);

protected:
    void pressed() override;
    void released() override;
    void buttonCursorEntered() override;
    void buttonCursorLeft() override;
    void clicked() override;

private:
    void showState();

    std::unique_ptr<VLGuiToggleButtonImpl> pImpl_;
};
