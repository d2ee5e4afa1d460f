#pragma once
// VLGuiRadioButtonGroup: the toolkit's radio button group on a dialog scaffold's command group,
// telling its listeners, in the order they were added, whenever its selection changes: once a
// new button is selected (after the selection is in place) and once the group is left without a
// selection (its selected button deselected or deleted). A listener may remove itself, or others,
// while it is told: the others of this notification are still told. The list box keeps its
// entries in one.

#include "game/screens/core/notifyingwidget.hpp"

#include "gui/radiobuttongroup.hpp"

#include <iosfwd>
#include <memory>

class VLGuiDialogScaffold;
class VLGuiNotifyingWidgetHelper;

class VLGuiRadioButtonGroup : public GuiRadioButtonGroup, public VLGuiNotifyingWidget
{
public:
    // The mode is the toolkit group's: 1 lets a click deselect the selected button.
    VLGuiRadioButtonGroup(const VLGuiDialogScaffold& scaffold, int mode);
    ~VLGuiRadioButtonGroup() override;

    void addListener(VLGuiWidgetListener* pListener) override;
    void removeListener(VLGuiWidgetListener* pListener) override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiRadioButtonGroup& group);

protected:
    void selectionCleared() override;
    void selectionChanged() override;

private:
    std::unique_ptr<VLGuiNotifyingWidgetHelper> pListeners_;
};
